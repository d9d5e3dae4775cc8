/*
 * Provides the common part of an object's property dialog: caption, standard buttons, description,
 * picture and help. Setting up copies the object's description and picture into controls, and the
 * user's changes stay there until StoreCommon writes them to the object.
 */
#include "dialogs/propdlg.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "look/cvchgico.h"
#include "objects/cvcomico.h"
#include "platform/win/winhelp.h"

#include <cstring>

namespace {

// The right to change an object's picture.
constexpr int kChangePictureRight = 120;

} // namespace

cvPropertyDialog::cvPropertyDialog(TWindow* parent, const char* resource, cvCommonIcon& edited, int captionId,
                                   int helpContext, int imageId)
    : TDialog(parent, resource), object(edited), captionid(captionId), helpcontext(helpContext)
{
    // The picture control's window class must exist before the dialog's windows are created.
    cvBitmapControl::RegisterControlClass(nullptr);
    image = new cvBitmapControl(this, imageId, edited.GtBmapDisk(), edited.GetIconNumber());
}

const TResponseTable& cvPropertyDialog::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(IDC_PROPCHANGEICON, &cvPropertyDialog::ChangeIconButton),
        OnChild(IDC_PROPHELP, &cvPropertyDialog::HelpButton),
    });
    return table;
}

void cvPropertyDialog::SetTexts(std::initializer_list<std::pair<int, int>> controlAndId)
{
    cvStrings strings;
    for (auto [control, id] : controlAndId)
        SetDlgItemText(HWindow, control, strings.cvGetStringCopy(id).c_str());
}

std::string cvPropertyDialog::ItemText(int id, int maxChars) const
{
    std::string text(static_cast<std::size_t>(maxChars) + 1, '\0');
    GetDlgItemText(HWindow, id, text.data(), maxChars + 1);
    // Cuts the buffer to the text actually read, so no zeros stay in the returned string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void cvPropertyDialog::SetupWindow()
{
    TDialog::SetupWindow();
    SetWindowText(HWindow, cvStrings().cvGetStringCopy(captionid).c_str());
    SetTexts({{IDOK, 250}, {IDCANCEL, 251}, {IDC_PROPCHANGEICON, 252}, {IDC_PROPHELP, 253}});
    // Keeps typed text within the length that StoreCommon reads back.
    SendDlgItemMessage(HWindow, IDC_PROPDESCRIPTION, EM_LIMITTEXT, descriptionSize, 0);
    SetDlgItemText(HWindow, IDC_PROPDESCRIPTION, object.GtIconText() ? object.GtIconText() : "");
    // Without the right to change pictures the button is hidden, while the picture itself stays
    // visible.
    if (!cvGlobal::DoIHaveAccess(kChangePictureRight))
        ShowWindow(GetDlgItem(HWindow, IDC_PROPCHANGEICON), SW_HIDE);
    cvPlaceDialog(HWindow);
}

void cvPropertyDialog::ChangeIconButton(TMessage&)
{
    // Runs before the picture is handed to the chooser, which then works directly on the control's
    // own picture; it is redrawn only if the chooser reports a change.
    PrepareImage();
    if (cvRunChangeIcon(this, image->GtPicture()))
        image->ReDisplay();
}

void cvPropertyDialog::HelpButton(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, static_cast<DWORD>(helpcontext)); }

void cvPropertyDialog::StoreCommon(bool keepWhenEmpty)
{
    const std::string description = ItemText(IDC_PROPDESCRIPTION, descriptionSize);
    // With keepWhenEmpty set, clearing the field leaves the object's old text in place; otherwise
    // an empty description is stored. The picture is stored in both cases.
    if (!(keepWhenEmpty && description.empty()))
        object.StTextStr(description.c_str());
    const cvBitmap& picture = image->GtPicture();
    object.StBmapDisk(picture.GtBmapDisk(), picture.GetIconNumber());
}
