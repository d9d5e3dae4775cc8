// The service property dialog: description, picture, the most documents a
// drop may carry and, for the print service, the printer it prints on.
#include "core/dtmsgs.h"
#include "dialogs/propdlg.h"
#include "dialogs/propdlgs.h"

#include "dialogs/numfield.h"
#include "dialogs/printlist.h"
#include "objects/deskserv.h"

namespace {

constexpr int kMaxItems = 105;
constexpr int kPrinterLabel = 108;
constexpr int kPrinters = 109;
// The two limits belong together: the edit takes four characters, and four digits give at most
// 9999.
constexpr int kMaxItemsChars = 4;
constexpr int kMaxItemsLimit = 9999;

class cvServicePropDlg : public cvPropertyDialog {
public:
    cvServicePropDlg(TWindow* parent, cvServiceIcon& serviceObject)
        : cvPropertyDialog(parent, "SERVICEPROPS", serviceObject, 750, 2005, 106), service(serviceObject)
    {
    }

    const TResponseTable& GetResponseTable() const override
    {
        // Built on the first call and shared by every dialog of this class. The base table goes in
        // with it, so the Change Icon and Help buttons keep their handlers.
        static const TResponseTable table(cvPropertyDialog::GetResponseTable(), {
            OnChild(kMaxItems, &cvServicePropDlg::MaxItemsField),
        });
        return table;
    }

    void SetupWindow() override
    {
        cvPropertyDialog::SetupWindow();
        SetTexts({{102, 751}, {104, 752}, {kPrinterLabel, 753}});
        SendDlgItemMessage(HWindow, kMaxItems, EM_LIMITTEXT, kMaxItemsChars, 0);
        SetDlgItemText(HWindow, kMaxItems, std::to_string(service.GtMaxItemsProc()).c_str());
        // Only the print service has a printer to choose; for the others the list is hidden, left
        // unfilled and its label blanked.
        if (service.GtMenuCommand() != CM_PRINT) {
            ShowWindow(GetDlgItem(HWindow, kPrinters), SW_HIDE);
            SetDlgItemText(HWindow, kPrinterLabel, "");
            return;
        }
        const char* current = service.GtExtraData().GtTextPtr();
        int selected = 0;
        for (const std::string& entry : cvPrinterEntries()) {
            const auto at = SendDlgItemMessage(HWindow, kPrinters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            // The index comes from the combo box, since a sorted one may insert elsewhere than at
            // the end. Without a match entry 0 stays selected.
            if (current && entry == current)
                selected = static_cast<int>(at);
        }
        SendDlgItemMessage(HWindow, kPrinters, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }

    void MaxItemsField(TMessage& msg)
    {
        if (HIWORD(static_cast<DWORD>(msg.WParam)) == EN_KILLFOCUS)
            cvLeadingNumberField(HWindow, kMaxItems, kMaxItemsLimit);
    }

    void Ok(TMessage& msg) override
    {
        // Values go into the object before TDialog::Ok ends the dialog, so after Cancel none of
        // this has run.
        StoreCommon();
        if (service.GtMenuCommand() == CM_PRINT) {
            const auto selected = SendDlgItemMessage(HWindow, kPrinters, CB_GETCURSEL, 0, 0);
            const auto length = SendDlgItemMessage(HWindow, kPrinters, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
            // The combo box answers CB_ERR, which is -1, when nothing is selected; the stored
            // printer then stays as it was.
            if (selected >= 0 && length >= 0) {
                // The length excludes the terminator: an entry of 4 characters needs 5 bytes.
                std::string entry(static_cast<std::size_t>(length) + 1, '\0');
                SendDlgItemMessage(HWindow, kPrinters, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                   reinterpret_cast<LPARAM>(entry.data()));
                service.cvSetExtraData(entry.c_str());
            }
        }
        // Read again here because pressing Enter runs OK without the edit losing the focus, so
        // MaxItemsField may not have run.
        service.StMaxItemsProc(cvLeadingNumberField(HWindow, kMaxItems, kMaxItemsLimit));
        TDialog::Ok(msg);
    }

private:
    cvServiceIcon& service;
};

} // namespace

int cvServiceProperties(TWindow* owner, cvServiceIcon& service)
{
    cvServicePropDlg dialog(owner, service);
    return cvPropertyResult(dialog.Execute());
}
