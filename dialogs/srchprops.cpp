// The search property dialog: description and picture, the criteria shown
// as text, and the search scope, which the DMS's scope dialog changes at
// once (Cancel does not take it back).
#include "dialogs/propdlg.h"
#include "dialogs/propdlgs.h"

#include "objects/cvsearch.h"

namespace {

constexpr int kCriteria = 106;
constexpr int kScope = 107;

class cvSearchPropDlg : public cvPropertyDialog {
public:
    cvSearchPropDlg(TWindow* parent, cvSearchIcon& searchObject)
        : cvPropertyDialog(parent, "SEARCHPROPS", searchObject, 800, 2025, 104), search(searchObject)
    {
    }

    const TResponseTable& GetResponseTable() const override
    {
        static const TResponseTable table(cvPropertyDialog::GetResponseTable(), {
            OnChild(kScope, &cvSearchPropDlg::ScopeButton),
        });
        return table;
    }

    void SetupWindow() override
    {
        cvPropertyDialog::SetupWindow();
        SetTexts({{102, 801}, {105, 802}, {kCriteria, 803}, {kScope, 804}});
        const std::unique_ptr<char[]> criteria = search.GtCriteriaAsText();
        SetDlgItemText(HWindow, kCriteria, criteria && criteria[0] ? criteria.get() : " ");
    }

    void ScopeButton(TMessage&) { search.cvChangeSearchScope(); }

    void Ok(TMessage& msg) override
    {
        StoreCommon(true);
        TDialog::Ok(msg);
    }

private:
    cvSearchIcon& search;
};

} // namespace

int cvSearchProperties(TWindow* owner, cvSearchIcon& search)
{
    cvSearchPropDlg dialog(owner, search);
    return cvPropertyResult(dialog.Execute());
}
