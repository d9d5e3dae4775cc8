/*
 * Shows a PdDmsDialog and collects the user's answer in that same object. cvdlg::run() hands the
 * form to an installed responder, or else builds a FormDialog from it and runs that in a platform
 * frame until the window is hidden. Pressing a button copies the editors and the list selection
 * back into the form and sets its answer. The responder, login and strings directory are
 * process-wide values that the PdSet functions replace.
 */
#include "cvint/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/win/framed_widget.h"
#include "platform/win/user.h"

#include <pwd.h>
#include <unistd.h>

#include <map>

namespace {

PdDmsDialogResponder& responder()
{
    static PdDmsDialogResponder r;
    return r;
}

std::string& loginOverride()
{
    static std::string login;
    return login;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// One modal window for a form: fields in a form layout, the list below
// them, the buttons at the bottom.
class FormDialog : public QDialog {
public:
    // Keeps a reference to the form, which must outlive the window; nothing is written back before
    // finish().
    explicit FormDialog(PdDmsDialog& form) : form_(form)
    {
        setWindowTitle(q(form.title));
        auto* layout = new QVBoxLayout(this);
        if (!form.message.empty())
            layout->addWidget(new QLabel(q(form.message)));
        auto* fields = new QFormLayout;
        layout->addLayout(fields);
        for (auto& f : form.fields)
            fields->addRow(q(f.label), editorFor(f));
        // Result and worklist forms get their list even when they have no rows.
        if (!form.rows.empty() || form.kind == "results" || form.kind == "worklist") {
            list_ = new QListWidget;
            list_->setSelectionMode(form.multiSelect ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
            for (const auto& r : form.rows)
                list_->addItem(q(r));
            // Indexes outside the list are skipped: with 3 rows, 5 selects nothing.
            for (int i : form.selected)
                if (i >= 0 && i < list_->count())
                    list_->item(i)->setSelected(true);
            // With nothing preselected, a single-choice list starts on its first row, so a button
            // pressed at once still reports a row.
            if (form.selected.empty() && list_->count() && !form.multiSelect)
                list_->setCurrentRow(0);
            layout->addWidget(list_);
        }
        auto* buttons = new QDialogButtonBox;
        for (std::size_t i = 0; i < form.buttons.size(); ++i) {
            auto* b = buttons->addButton(q(form.buttons[i].label), QDialogButtonBox::ActionRole);
            if (i == 0)
                b->setDefault(true);
            // Captured by value below, because the click comes long after this loop has ended.
            const std::string key = form.buttons[i].key;
            connect(b, &QPushButton::clicked, this, [this, key] { finish(key); });
        }
        layout->addWidget(buttons);
        resize(520, list_ ? 420 : sizeHint().height());
    }

protected:
    // The form sits in a platform frame, whose windows keep Tab for their
    // own controls: Tab moves among the form's fields itself.
    bool focusNextPrevChild(bool next) override
    {
        QWidget* from = focusWidget();
        QWidget* to = from ? PdNextTabControl(*this, from, next) : nullptr;
        if (to)
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return to != nullptr;
    }

private:
    // Builds the widget for one field and registers a getter under the field's key for finish() to
    // call. Keys must be distinct within a form: a second field with the same key would replace
    // the first one's getter.
    QWidget* editorFor(PdDmsField& f)
    {
        if (f.multiline) {
            auto* e = new QPlainTextEdit(q(f.value));
            e->setReadOnly(f.readOnly);
            getters_[f.key] = [e] { return e->toPlainText().toStdString(); };
            return e;
        }
        auto* e = new QLineEdit(q(f.value));
        e->setReadOnly(f.readOnly);
        if (f.maxLength > 0)
            e->setMaxLength(f.maxLength);
        getters_[f.key] = [e] { return e->text().toStdString(); };
        // With a browse button the form layout gets the row that holds both widgets, while the
        // getter still reads the line edit.
        if (!f.browseFile)
            return e;
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        auto* browse = new QToolButton;
        browse->setText(QStringLiteral("..."));
        connect(browse, &QToolButton::clicked, this, [this, e] {
            const QString name = QFileDialog::getOpenFileName(this, windowTitle(), e->text());
            // A cancelled file dialog returns an empty name and leaves the text as it was.
            if (!name.isEmpty())
                e->setText(name);
        });
        h->addWidget(browse);
        return row;
    }

    // The one place that writes to the form. A window closed by reject() never comes here, so the
    // fields keep their old values and the answer stays empty.
    void finish(const std::string& key)
    {
        for (auto& f : form_.fields)
            if (!f.readOnly)
                f.value = getters_[f.key]();
        if (list_) {
            // The preselection is dropped first; the rows are then added in ascending order.
            form_.selected.clear();
            for (int i = 0; i < list_->count(); ++i)
                if (list_->item(i)->isSelected())
                    form_.selected.push_back(i);
        }
        form_.answer = key;
        // Hides the window, which ends the modal loop in cvdlg::run().
        accept();
    }

    PdDmsDialog& form_;
    QListWidget* list_ = nullptr;
    // The getters hold plain pointers to editors that belong to this window, so they are valid
    // only while it lives.
    std::map<std::string, std::function<std::string()>> getters_;
};

}  // namespace

PdDmsField* PdDmsDialog::field(const std::string& key)
{
    for (auto& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

std::string PdDmsDialog::value(const std::string& key) const
{
    for (const auto& f : fields)
        if (f.key == key)
            return f.value;
    return {};
}

void PdSetDmsDialogResponder(PdDmsDialogResponder r)
{
    responder() = std::move(r);
}

void PdSetDmsLogin(const std::string& login)
{
    loginOverride() = login;
}

static std::string& stringsDirectoryOverride()
{
    static std::string dir;
    return dir;
}

void PdSetDmsStringsDirectory(const std::string& dir)
{
    stringsDirectoryOverride() = dir;
}

namespace cvdlg {

std::string run(PdDmsDialog& dialog)
{
    // A form that is run again must not report the button of its previous run.
    dialog.answer.clear();
    if (responder()) {
        responder()(dialog);
        return dialog.answer;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};  // no windows in this process: as if closed
    // A window of the desktop's own kind, modal to the whole desktop, so it
    // has a caption and moves even where no window manager draws frames.
    FormDialog window(dialog);
    // The first callback tells the loop that the form is hidden; the second closes the form
    // without an answer.
    PdRunFramedModal(GetActiveWindow(), dialog.title.c_str(), window, [&window] { return !window.isVisible(); },
                     [&window] { window.reject(); }, true);
    return dialog.answer;
}

std::string stringsDirectory()
{
    return stringsDirectoryOverride();
}

std::string currentLogin()
{
    // An empty override counts as none; the login is then that of the effective user id.
    if (!loginOverride().empty())
        return loginOverride();
    if (const passwd* pw = getpwuid(geteuid()))
        return pw->pw_name;
    return {};
}

}  // namespace cvdlg
