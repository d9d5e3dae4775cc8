// The document property dialog: description and picture can be changed;
// document number and dataset are shown.
#include "dialogs/propdlg.h"
#include "dialogs/propdlgs.h"

#include "objects/cvdocum.h"

#include <string>

namespace {

// Adds the two read-only document fields to the common property dialog.
class cvDocumentPropDlg : public cvPropertyDialog {
public:
    cvDocumentPropDlg(TWindow* parent, cvDocumentIcon& document)
        : cvPropertyDialog(parent, "DOCUMPROPS", document, 500, 2004, 108), doc(document)
    {
    }

    void SetupWindow() override
    {
        // The base class runs first, then the captions and values of this dialog are filled in.
        cvPropertyDialog::SetupWindow();
        SetTexts({{102, 501}, {104, 502}, {106, 503}});
        SetDlgItemText(HWindow, 105, std::to_string(doc.GtDocNum()).c_str());
        // A document without a dataset gives a null pointer, shown as empty text.
        SetDlgItemText(HWindow, 107, doc.GtDocDataset() ? doc.GtDocDataset() : "");
    }

    // Number and dataset are not read back; only the common part is stored, before the base class
    // handles OK.
    void Ok(TMessage& msg) override
    {
        StoreCommon();
        TDialog::Ok(msg);
    }

private:
    cvDocumentIcon& doc;
};

} // namespace

int cvDocumentProperties(TWindow* owner, cvDocumentIcon& document)
{
    cvDocumentPropDlg dialog(owner, document);
    return cvPropertyResult(dialog.Execute());
}
