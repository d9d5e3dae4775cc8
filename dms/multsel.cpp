/*
 * Carries out one document operation over a folder window's selection. cvDoMultiple sorts
 * documents from other icons, asks its questions, and then either calls the operation directly or
 * hands it to cvMultSelect, which walks the selection by index. The operations find their document
 * through the icon and mostly go through OnDocument. They share the static members of cvMultSelect
 * with the driver: parenwindow must be set before an operation runs, and PosCurrent and ArrTotal
 * must follow the selection when a deletion shortens it.
 */
#include "dms/multsel.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "dms/cvserv.h"
#include "dms/multsel_ids.h"
#include "objects/cvdocum.h"
#include "objects/dsetarr.h"
#include "objects/fldrdtls.h"
#include "platform/win/msgbox.h"
#include "platform/win/winhelp.h"
#include "windows/iconwind.h"
#include "windows/visicon.h"

#include <cstdio>
#include <string>

namespace {

constexpr int failureCaption = 3006;
constexpr UINT failureStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr DWORD copyHelp = 2009;
constexpr int longestDatasetEntry = 20;
constexpr int versionControlRetrieve = 2;

std::string Text(int id) { return cvStrings().cvGetStringCopy(id); }

// Gives null for a null icon, an icon without an object and any object that is not a document, so
// callers need only one test before using the document.
cvDocumentIcon* DocumentOf(cvVisibleIcon* icon)
{
    cvCommonIcon* object = icon != nullptr ? icon->GtObject() : nullptr;
    return object != nullptr && object->GtIconType() == cvDocumentType ? static_cast<cvDocumentIcon*>(object) : nullptr;
}

// Runs one DMS call on the icon's document; a non-zero result shows the
// failure text.
template <class Call> int OnDocument(cvVisibleIcon* icon, int failureText, Call call)
{
    cvDocumentIcon* document = DocumentOf(icon);
    // An icon that is no document gives -1 without a message or a DMS call.
    if (document == nullptr)
        return -1;
    cvServices services;
    // The number is handed over by value: a call that writes through &n changes its own copy, not
    // the icon's number.
    const int result = call(services, document->GtDocDataset(), static_cast<LONG>(document->GtDocNum()));
    if (result != 0 && failureText != 0)
        cvMessage().cvShowMessage(failureCaption, failureText, failureStyle);
    return result;
}

}  // namespace

// ---------------------------------------------------------------- the driver

std::int16_t cvMultSelect::aremultdocs = 0;
cvIconWindow* cvMultSelect::parenwindow = nullptr;
std::int16_t cvMultSelect::PosCurrent = 0;
std::int16_t cvMultSelect::ArrTotal = 0;

// Nothing has run and the selection is untouched until all questions are answered, so No or Cancel
// leaves everything as it was. A single document runs without the confirmation dialog, even when
// other icons are selected with it.
void cvDoMultiple(cvIconWindow* window, const char* prompt, cvDocOperation operation, int copy)
{
    const cvText caption(prompt != nullptr ? prompt : "");
    cvSelectArray& selection = window->GtSelection();
    int documents = 0, others = 0;
    cvVisibleIcon* lastDocument = nullptr;
    for (int i = 0; i < selection.getItemsInContainer(); ++i) {
        cvVisibleIcon* icon = selection.GtDetail(i)->icon;
        if (DocumentOf(icon) != nullptr) {
            ++documents;
            lastDocument = icon;
        } else {
            ++others;
        }
    }
    cvMessage message;
    if (documents == 0) {
        // No document at all: two or more other icons give 725, exactly one gives 726, and an
        // empty selection gives 728.
        const int text = others >= 2 ? 725 : others == 1 ? 726 : 728;
        message.cvShowMessage("", Text(text).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    cvText argument(cvServices::CurrentDataset);
    if (others > 0 && message.cvShowMessage("", Text(727).c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (copy) {
        // The dialog holds argument by reference: it preselects the current dataset from it and OK
        // replaces it with the chosen target.
        cvCopyDialog chooser(window, argument);
        if (chooser.Execute() != IDOK)
            return;
    }
    // Set before either path below, because copying, deleting and version control reach the folder
    // window through it.
    cvMultSelect::parenwindow = window;
    if (documents == 1) {
        cvMultSelect::aremultdocs = 0;
        operation(lastDocument, argument);
        return;
    }
    cvMultSelect::aremultdocs = 1;
    // The dialog asks about every entry of the selection, so only documents may stay in it. Going
    // from the end keeps the indices still to be visited valid when an entry drops out.
    for (int i = selection.getItemsInContainer() - 1; i >= 0; --i) {
        cvVisibleIcon* icon = selection.GtDetail(i)->icon;
        if (DocumentOf(icon) == nullptr)
            window->DeselectAnIcon(icon, 0);
    }
    cvMultSelect confirm(window, caption.GtTextPtr(), operation, selection, argument);
    confirm.Execute();
    cvMultSelect::aremultdocs = 0;
}

cvMultSelect::cvMultSelect(TWindow* parent, const char* caption, cvDocOperation operation, cvSelectArray& selection,
                           const cvText& argument)
    : TDialog(parent, "CVMULTSELECT"), caption(caption), operation(operation), selection(selection), argument(argument)
{
}

const TResponseTable& cvMultSelect::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_MULT_YES, &cvMultSelect::YesOne),
        OnChild(IDC_MULT_YESTOALL, &cvMultSelect::YesToAll),
        OnChild(IDC_MULT_NO, &cvMultSelect::NoOne),
    });
    return table;
}

void cvMultSelect::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, caption.GtTextPtr() != nullptr ? caption.GtTextPtr() : "");
    for (const auto& [id, stringId] :
         {std::pair{IDC_MULT_YES, 700}, {IDC_MULT_YESTOALL, 701}, {IDC_MULT_NO, 702}, {IDCANCEL, 251}})
        SetDlgItemText(HWindow, id, Text(stringId).c_str());
    cvPlaceDialog(HWindow);
    // Each run starts afresh here. The counters are static so that cvDeleteDoc, a plain function,
    // can correct them while the dialog is open.
    PosCurrent = 0;
    ArrTotal = static_cast<std::int16_t>(selection.getItemsInContainer());
    ShowName();
}

// An index past the end, or an icon without object or text, blanks the name instead of leaving the
// previous one.
void cvMultSelect::ShowName()
{
    const cvSelectDetails* detail = PosCurrent < ArrTotal ? selection.GtDetail(PosCurrent) : nullptr;
    const cvCommonIcon* object = detail != nullptr && detail->icon != nullptr ? detail->icon->GtObject() : nullptr;
    const char* name = object != nullptr ? object->GtIconText() : nullptr;
    SetDlgItemText(HWindow, IDC_MULT_NAME, name != nullptr ? name : "");
}

// The operation may remove the current entry from the selection and move PosCurrent back, so
// detail must not be used after the call.
void cvMultSelect::RunCurrent()
{
    if (const cvSelectDetails* detail = selection.GtDetail(PosCurrent))
        operation(detail->icon, argument);
}

void cvMultSelect::Advance()
{
    ++PosCurrent;
    if (PosCurrent >= ArrTotal)
        CloseWindow(IDOK);
    else
        ShowName();
}

void cvMultSelect::YesOne(TMessage&)
{
    RunCurrent();
    Advance();
}

void cvMultSelect::NoOne(TMessage&) { Advance(); }

// Starts at the document now shown, so those already answered with Yes or No are not visited
// again.
void cvMultSelect::YesToAll(TMessage&)
{
    for (; PosCurrent < ArrTotal; ++PosCurrent) {
        ShowName();
        // This loop does not return to the dialog's message loop between documents, so the repaint
        // is requested before the operation starts.
        UpdateWindow(HWindow);
        RunCurrent();
    }
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------- copy dialog

cvCopyDialog::cvCopyDialog(TWindow* parent, cvText& target) : TDialog(parent, "cvCOPYDIALOG"), target(target)
{
    datasets = new TComboBox(this, IDC_COPY_DATASETS, longestDatasetEntry + 1);
}

const TResponseTable& cvCopyDialog::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_COPY_HELP, &cvCopyDialog::CopyHelp),
    });
    return table;
}

void cvCopyDialog::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, Text(1070).c_str());
    for (const auto& [id, stringId] : {std::pair{IDC_COPY_LABEL, 1071}, {IDOK, 250}, {IDCANCEL, 251}, {IDC_COPY_HELP, 253}})
        SetDlgItemText(HWindow, id, Text(stringId).c_str());
    cvPlaceDialog(HWindow);
    const cvDatasetArray& list = cvGlobal::GtDatasetList();
    for (int i = 0; i < list.getItemsInContainer(); ++i) {
        std::string name = list.GtDataset(i)->GtDatasetName().GtTextPtr() != nullptr ? list.GtDataset(i)->GtDatasetName().GtTextPtr() : "";
        // Entries are cut to 20 characters, which is what the buffer in Ok can take with its
        // terminator.
        if (name.size() > longestDatasetEntry)
            name.resize(longestDatasetEntry);
        datasets->AddString(name.c_str());
    }
    const char* current = target.GtTextPtr();
    const int found = current != nullptr ? datasets->FindExactString(current, -1) : -1;
    // When the preset dataset is not in the list, as the all-datasets name may not be, the first
    // entry is selected.
    datasets->SetSelIndex(found >= 0 ? found : 0);
}

void cvCopyDialog::Ok(TMessage& msg)
{
    char chosen[longestDatasetEntry + 1] = {};
    // Without a selected text, target keeps the dataset it came with.
    if (datasets->GetSelString(chosen, sizeof chosen) > 0)
        target.StTextStr(chosen);
    TDialog::Ok(msg);
}

void cvCopyDialog::CopyHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, copyHelp); }

// ---------------------------------------------------------------- operations

void cvRetrieveDoc(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 3007, [](cvServices& s, const char* d, LONG n) { return s.cvRetrieveDoc(d, n); });
}

void cvPreviewDoc(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 3008, [](cvServices& s, const char* d, LONG n) { return s.cvPreviewDoc(d, n); });
}

void cvChangePro(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 3009, [](cvServices& s, const char* d, LONG n) { return s.cvChangeProfile(d, &n); });
}

void cvComment(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 3013, [](cvServices& s, const char* d, LONG n) { return s.cvComment(d, n); });
}

void cvAddInfo(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 3014, [](cvServices& s, const char* d, LONG n) { return s.cvAddInfo(d, n); });
}

void cvCheckIn(cvVisibleIcon* icon, const cvText&)
{
    // Text 0 keeps OnDocument from adding a box of its own; messages for a failure are left to
    // cvServices.
    OnDocument(icon, 0, [](cvServices& s, const char* d, LONG n) { return s.cvCheckIn(d, n); });
}

void cvCheckOut(cvVisibleIcon* icon, const cvText&)
{
    OnDocument(icon, 0, [](cvServices& s, const char* d, LONG n) { return s.cvCheckOut(d, n); });
}

void cvVersCtrl(cvVisibleIcon* icon, const cvText&)
{
    // The failure text must be 0 here: result 2 is a request to retrieve, and OnDocument would
    // report any non-zero result as a failure.
    OnDocument(icon, 0, [](cvServices& s, const char* d, LONG n) {
        const int result = s.cvVersCtrl(d, &n);
        if (result == versionControlRetrieve) {
            // Only a single run gives the focus back to the folder window; in a run over several
            // documents the confirmation dialog is still open and keeps it.
            if (!cvMultSelect::aremultdocs && cvMultSelect::parenwindow != nullptr)
                SetFocus(cvMultSelect::parenwindow->HWindow);
            // The list received n by address, so the retrieval uses the number it left there.
            s.cvRetrieveDoc(d, n);
        }
        return result;
    });
}

void cvCopyPro(cvVisibleIcon* icon, const cvText& argument)
{
    cvDocumentIcon* document = DocumentOf(icon);
    if (document == nullptr)
        return;
    std::string target = argument.GtTextPtr() != nullptr ? argument.GtTextPtr() : "";
    // The copy dialog can deliver 20 characters, but a dataset name has at most 12: one of 15
    // loses its last three. The cut comes before the comparison with own, so the same name decides
    // the kind of copy and is given to the DMS.
    if (target.size() > static_cast<std::size_t>(cvServices::datasetMaxLen))
        target.resize(cvServices::datasetMaxLen);
    const std::string own = document->GtDocDataset() != nullptr ? document->GtDocDataset() : "";
    LONG number = document->GtDocNum();
    cvServices services;
    // Another dataset needs a global copy; within the document's own dataset a new profile is
    // added instead. Both write the resulting number to number, which the new icon is made from.
    const int result = target != own ? services.cvGlobalCopy(own.c_str(), target.c_str(), &number)
                                     : services.cvAddProfile(target.c_str(), &number);
    if (result == 0 && cvMultSelect::parenwindow != nullptr)
        cvMultSelect::parenwindow->AddDocumentDetail(number, target.c_str(), 0);
}

void cvDeleteDoc(cvVisibleIcon* icon, const cvText&)
{
    cvDocumentIcon* document = DocumentOf(icon);
    if (document == nullptr)
        return;
    // A copy of the name, so that it does not depend on the icon's text during the DMS call.
    const std::string dataset = document->GtDocDataset() != nullptr ? document->GtDocDataset() : "";
    // While the user works in the all-datasets view, a document of a particular dataset is refused
    // with a message and the DMS is not called.
    if (cvServices::CurrentDataset == cvServices::allDatasets && dataset != cvServices::allDatasets) {
        // Room for 12 characters of dataset, the slash, 11 for the longest 32-bit number with its
        // sign, and the terminator: 25. A longer text is cut by snprintf.
        char caption[25];
        std::snprintf(caption, sizeof caption, "%s/%ld", dataset.c_str(), static_cast<long>(document->GtDocNum()));
        cvMessage().cvShowMessage(caption, Text(3100).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    LONG number = document->GtDocNum();
    cvServices services;
    if (services.cvDeleteProfile(dataset.c_str(), &number) != 0) {
        cvMessage().cvShowMessage(failureCaption, 3010, failureStyle);
        // Icon and counters stay as they are, so a run over several documents simply moves on to
        // the next one.
        return;
    }
    if (cvIconWindow* window = cvMultSelect::parenwindow) {
        // Deselected first, so the selection does not keep an entry for an icon the window has
        // given up.
        window->DeselectAnIcon(icon, 0);
        window->RemoveThisItem(icon);
    }
    // Makes up for the entry that left the selection. Deleting the first of three takes PosCurrent
    // from 0 to -1 and ArrTotal from 3 to 2; the caller's increment then gives 0, where the former
    // second document now stands. Without this a document would be skipped. After a single
    // deletion the values do not matter, since SetupWindow sets both again.
    --cvMultSelect::PosCurrent;
    --cvMultSelect::ArrTotal;
}
