// The operations on one document and the mark list.
#include "cvint/cvint.h"

#include "cvint/dialogs.h"
#include "cvint/dms_strings.h"
#include "cvint/launcher.h"
#include "cvint/session.h"
#include "cvint/text_extract.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace cvsess;
using cvstore::Profile;
using cvstore::ProfileFields;

namespace {

// Bounds editLoop, so a save that is refused again and again ends instead of showing the form for
// ever.
constexpr int MaxFormTries = 10;

// The braces fill by position: the six values must stay in the order ProfileFields expects, since
// swapped strings would still compile.
ProfileFields fieldsOf(const Profile& p)
{
    return ProfileFields{p.name, p.app, p.typist, p.keywords, p.comment, p.addinfo};
}

// Label and value are taken by value and moved in, so temporaries are not copied. Callers pass 0
// as maxLength where they have no length constant to give, as for stored dates, the preview text
// or a file path.
PdDmsField field(const char* key, std::string label, std::string value, int maxLength, bool readOnly = false,
                 bool multiline = false)
{
    PdDmsField f;
    f.key = key;
    f.label = std::move(label);
    f.value = std::move(value);
    f.maxLength = maxLength;
    f.readOnly = readOnly;
    f.multiline = multiline;
    return f;
}

// The profile form; readOnly shows it without edits (go to profile).
PdDmsDialog profileForm(const char* kind, const std::string& title, const Profile& p, bool readOnly)
{
    // The field keys are a contract with readForm and CVADD, which look the values up by these
    // strings; a key renamed here must be renamed there too.
    PdDmsDialog d;
    d.kind = kind;
    d.title = title;
    using namespace cvtext;
    // Locked whatever readOnly says; CVADD unlocks it afterwards when the session covers all
    // datasets. Of the fields here, readOnly governs just name, application, typist and keywords.
    d.fields.push_back(field("dataset", text(LabelDataset), p.dataset, CV_DATASET_MAXLEN, true));
    // A number of 0 leaves out the number here and, further down, the dates, the checkout holder
    // and the version count.
    if (p.number)
        d.fields.push_back(field("number", text(LabelNumber), std::to_string(p.number), 0, true));
    d.fields.push_back(field("name", text(LabelName), p.name, CV_DOCNAME_MAXLEN, readOnly));
    d.fields.push_back(field("app", text(LabelApplication), p.app, CV_APPCODE_MAXLEN, readOnly));
    d.fields.push_back(field("author", text(LabelAuthor), p.author, CV_USERCODE_MAXLEN, true));
    d.fields.push_back(field("typist", text(LabelTypist), p.typist, CV_USERCODE_MAXLEN, readOnly));
    d.fields.push_back(field("keywords", text(LabelKeywords), p.keywords, 240, readOnly));
    if (p.number) {
        d.fields.push_back(field("created", text(LabelCreated), p.created, 0, true));
        d.fields.push_back(field("changed", text(LabelChanged), p.changed, 0, true));
        d.fields.push_back(field("checkedout", text(LabelCheckedOutBy), p.checkedOutBy, 0, true));
        d.fields.push_back(field("versions", text(LabelVersions), std::to_string(p.versions), 0, true));
    }
    // The form has no buttons yet: each caller adds its own set before running it.
    return d;
}

// The form does not show comment and addinfo, so they come from base. CVCHANGE passes the stored
// fields to keep them through a save; CVADD passes empty ones.
ProfileFields readForm(const PdDmsDialog& d, const ProfileFields& base)
{
    ProfileFields f = base;
    f.name = d.value("name");
    f.app = d.value("app");
    f.typist = d.value("typist");
    f.keywords = d.value("keywords");
    return f;
}

// Shows a form until the user cancels or save() accepts it; a refusal of the
// input is shown in the form and the user may correct it. A profile form
// passes changed(): a save that another user's change overtook keeps the
// form too, says so, and a save after it goes over that change knowingly.
template <class Save>
CVRESULT editLoop(PdDmsDialog& d, Save&& save, const std::function<void()>& changed = {})
{
    // The same dialog object is run each time, so what the user typed is still there after a
    // refusal.
    for (int tries = 0; tries < MaxFormTries; ++tries) {
        // Whatever answer is not "ok" counts as a cancel, and nothing is saved.
        if (cvdlg::run(d) != "ok")
            return CV_CANCELLED;
        try {
            return save();
        } catch (const cvstore::RefusedError& e) {
            // Without a changed() callback a Changed refusal falls to the rethrow below. With one,
            // a form opened at revision 7 and overtaken by revision 8 is refused once, changed()
            // fetches 8, and the next "ok" saves against 8.
            if (e.why() == cvstore::Refusal::Changed && changed) {
                changed();
                d.message = cvtext::text(cvtext::ChangedMeanwhile);
            } else if (e.why() == cvstore::Refusal::Invalid)
                d.message = e.what();
            else
                throw;
        }
    }
    // Reached after ten refused saves in a row.
    return CV_STOREFAILED;
}

// A dialog's title: its name, the document's number and name.
std::string titleFor(cvtext::Id title, const Profile& p)
{
    return cvtext::text(cvtext::DocumentTitle, cvtext::text(title), std::to_string(p.number), p.name);
}

// The keys, not the displayed labels, are what cvdlg::run answers with; editLoop tests for "ok".
std::vector<PdDmsButton> okCancel()
{
    return {{"ok", cvtext::text(cvtext::Ok)}, {"cancel", cvtext::text(cvtext::Cancel)}};
}

// The comment or additional-information dialog.
CVRESULT editText(CVDOC doc, const char* kind, cvtext::Id title, std::string ProfileFields::*member)
{
    // The member pointer selects which text is edited. A save still sends all six fields: the
    // edited one from the dialog and the other five as they were read when it opened.
    return call([&](Session& s) -> CVRESULT {
        const Profile p = requireProfile(s, doc);
        // A checkout by another user blocks the edit; the user's own checkout does not.
        if (!p.checkedOutBy.empty() && p.checkedOutBy != s.user.code)
            return CV_CHECKEDOUT;
        ProfileFields fields = fieldsOf(p);
        PdDmsDialog d;
        d.kind = kind;
        d.title = titleFor(title, p);
        d.fields.push_back(field("text", cvtext::text(title), fields.*member, 4000, false, true));
        d.buttons = okCancel();
        // Both lambdas hold this by reference: the save sends it and the changed() callback
        // refreshes it, which is how the retry gets the newer revision.
        std::int64_t revision = p.revision;
        return editLoop(
            d,
            [&] {
                fields.*member = d.value("text");
                s.store->changeProfile(p.number, revision, s.user.code, fields);
                return CV_OK;
            },
            [&] { revision = requireProfile(s, doc).revision; });
    });
}

// Tells the user why nothing opened: the desktop shows no message for this.
CVRESULT cannotStart(const std::string& text)
{
    PdDmsDialog d;
    d.kind = "message";
    d.title = cvtext::text(cvtext::ApplicationTitle);
    d.message = text;
    d.buttons = {{"ok", cvtext::text(cvtext::Ok)}};
    // The answer is ignored, as there is one button and the result is CV_NOSTART either way.
    cvdlg::run(d);
    return CV_NOSTART;
}

// Starts the application with the files; CV_NOSTART (said to the user) when it cannot.
CVRESULT startApplication(Session& s, const cvstore::Application& app, const std::vector<std::string>& files)
{
    if (cvlaunch::start(app.command, files, s.workDir))
        return CV_OK;
    // The message names both the code and the command, so the user can see which application entry
    // failed to start.
    return cannotStart(cvtext::text(cvtext::CannotStart, app.code, app.command));
}

}  // namespace

extern "C" {

// Works on a copy in the work directory: mode 1 starts an application on it, mode 2 gives the
// caller its DOS name and leaves the rest to the caller.
CVRESULT CVRETRIEVE(CVDOC doc, char* text, std::int16_t size, std::int16_t mode)
{
    return call([&](Session& s) -> CVRESULT {
        if (mode != 1 && mode != 2)
            return CV_STOREFAILED;
        // Only mode 2 writes to text, so mode 1 accepts a null buffer.
        if (mode == 2 && (!text || size <= 0))
            return CV_STOREFAILED;
        const Profile p = requireProfile(s, doc);
        // A version picked in CVACTIVATEVERSIONS is waiting here under the document's number;
        // without one, 0 asks for the current version.
        const auto chosen = s.chosenVersion.find(doc);
        const int version = chosen == s.chosenVersion.end() ? 0 : chosen->second;
        const std::string file = copyToWork(s, p, version);
        // The pick serves one retrieve. It is dropped only after the copy was made, so a copy that
        // throws leaves it for another attempt.
        if (chosen != s.chosenVersion.end())
            s.chosenVersion.erase(chosen);
        if (mode == 2) {
            const std::string name = dosName(file);
            // The extra 1 is the terminating zero: a 12-character name needs a size of 13. When it
            // does not fit, the copy is removed, since the caller would never learn its name.
            if (name.size() + 1 > static_cast<std::size_t>(size)) {
                QFile::remove(QString::fromStdString(file));
                return CV_STOREFAILED;
            }
            answer(text, size, name);
            // Remembered so that CVENDRETRIEVE can delete it; several retrieves of one document
            // add up in the list. Mode 1 records nothing here, so its copy is not deleted by that
            // call.
            s.localCopies[doc].push_back(file);
            return CV_OK;
        }
        // The profile's own application comes first. If its code is empty or the store does not
        // know it, the file decides.
        auto app = p.app.empty() ? std::nullopt : s.store->application(p.app);
        if (!app)
            app = s.store->applicationForFile(file);
        if (!app)
            return cannotStart(cvtext::text(cvtext::NoApplication, std::to_string(p.number)));
        return startApplication(s, *app, {file});
    });
}

CVRESULT CVENDRETRIEVE(CVDOC doc, const std::uint16_t* reserved)
{
    return call([&](Session& s) -> CVRESULT {
        (void)reserved;
        // Entries come from mode 2 of CVRETRIEVE. A second call for the same document finds none
        // and gives CV_NOTFOUND.
        const auto it = s.localCopies.find(doc);
        if (it == s.localCopies.end())
            return CV_NOTFOUND;
        // The result of the removal is ignored, so a copy that is already gone does not stop the
        // others.
        for (const auto& f : it->second)
            QFile::remove(QString::fromStdString(f));
        s.localCopies.erase(it);
        return CV_OK;
    });
}

CVRESULT CVPREVIEW(CVDOC doc)
{
    return call([&](Session& s) -> CVRESULT {
        const Profile p = requireProfile(s, doc);
        // Versions are looked up by the profile's id, not by the document number that
        // changeProfile and the like take.
        const auto versions = s.store->versions(p.id);
        if (versions.empty())
            return CV_STOREFAILED;
        // The last entry is taken as the newest, so this relies on the order of the store's list.
        // The test above keeps back() from being called on an empty one.
        const cvstore::Version& last = versions.back();
        std::string text;
        if (!last.path.empty())
            text = cvstore::extractStoredText(last.path, last.deflated, 1u << 20).text;
        else {
            // Content in a database: to a file of our own first.
            QTemporaryDir scratch;
            // The scratch file keeps the original's last suffix, so "report.txt" becomes
            // "preview.txt"; extractText is given nothing but this path to go by.
            const std::string file =
                scratch.filePath(QStringLiteral("preview.") + QFileInfo(QString::fromStdString(last.originalName)).suffix())
                    .toStdString();
            // An unusable scratch directory stops the expression before the store is asked. The
            // directory and the file vanish at the end of this branch, so the text must be
            // extracted inside it.
            if (!scratch.isValid() || !s.store->fetchVersion(last, file).ok())
                return CV_STOREFAILED;
            text = cvstore::extractText(file, 1u << 20).text;
        }
        if (text.empty())
            text = cvtext::text(cvtext::NoTextToShow);
        PdDmsDialog d;
        d.kind = "preview";
        d.title = titleFor(cvtext::PreviewTitle, p);
        d.fields.push_back(field("text", "", text, 0, true, true));
        d.buttons = {{"close", cvtext::text(cvtext::Close)}};
        cvdlg::run(d);
        return CV_OK;
    });
}

CVRESULT CVCOMMENT(CVDOC doc)
{
    return editText(doc, "comment", cvtext::CommentTitle, &ProfileFields::comment);
}

CVRESULT CVADDINFO(CVDOC doc)
{
    return editText(doc, "addinfo", cvtext::AddInfoTitle, &ProfileFields::addinfo);
}

CVRESULT CVCHANGE(CVDOC doc)
{
    return call([&](Session& s) -> CVRESULT {
        const Profile p = requireProfile(s, doc);
        // The same rule as for the comment and additional information: another user's checkout
        // blocks the change.
        if (!p.checkedOutBy.empty() && p.checkedOutBy != s.user.code)
            return CV_CHECKEDOUT;
        PdDmsDialog d = profileForm("profile", cvtext::text(cvtext::ChangeProfileTitle), p, false);
        d.buttons = okCancel();
        std::int64_t revision = p.revision;
        return editLoop(
            d,
            [&] {
                // The base is the profile as read on entry, also when the save is repeated with a
                // refreshed revision.
                s.store->changeProfile(p.number, revision, s.user.code, readForm(d, fieldsOf(p)));
                return CV_OK;
            },
            [&] { revision = requireProfile(s, doc).revision; });
    });
}

CVRESULT CVDELETE(CVDOC doc, std::int16_t confirm)
{
    return call([&](Session& s) -> CVRESULT {
        const Profile p = requireProfile(s, doc);
        // Only the author or a manager may delete.
        if (p.author != s.user.code && !s.user.manager)
            return CV_DENIED;
        // Stricter than for a change: even the user's own checkout blocks the deletion.
        if (!p.checkedOutBy.empty())
            return CV_CHECKEDOUT;
        // With confirm 0 the document is deleted without a question; otherwise anything but "yes"
        // cancels.
        if (confirm) {
            PdDmsDialog d;
            d.kind = "confirm";
            d.title = cvtext::text(cvtext::DeleteProfileTitle);
            d.message = cvtext::text(cvtext::DeleteQuestion, std::to_string(p.number), p.name);
            d.buttons = {{"yes", cvtext::text(cvtext::Yes)}, {"no", cvtext::text(cvtext::No)}};
            if (cvdlg::run(d) != "yes")
                return CV_CANCELLED;
        }
        s.store->deleteProfile(p.number, s.user);
        // Otherwise CVLAUNCH would still try to copy the deleted document. It follows the store
        // call, so a deletion that throws leaves the mark list as it was.
        s.marks.erase(std::remove(s.marks.begin(), s.marks.end(), doc), s.marks.end());
        return CV_OK;
    });
}

CVRESULT CVADD(CVDOC* doc, std::int16_t mode)
{
    return call([&](Session& s) -> CVRESULT {
        if (!doc)
            return CV_STOREFAILED;
        // Given a document, the new profile starts as its copy: its fields
        // and its current file.
        const auto source = *doc > 0 ? s.store->profile(*doc) : std::nullopt;
        *doc = 0;
        (void)mode;
        // The source's values fill the form, but the dataset, author and typist are then set for
        // the current user. When the session covers all datasets, the user's own dataset is
        // proposed.
        Profile blank = source.value_or(Profile{});
        blank.dataset = s.dataset == CV_ALL_DATASETS ? s.user.dataset : s.dataset;
        blank.author = s.user.code;
        blank.typist = s.user.code;
        std::string sourceFile;
        // A source without versions leaves the file field empty, and the user has to choose a
        // file.
        if (source)
            if (const auto versions = s.store->versions(source->id); !versions.empty())
                // Content in a database or kept deflated is offered as a plain work copy.
                sourceFile = versions.back().path.empty() || versions.back().deflated ? copyToWork(s, *source, 0)
                                                                                     : versions.back().path;
        PdDmsDialog d = profileForm("profile", cvtext::text(cvtext::AddProfileTitle), blank, false);
        // The dataset can be edited only when the session covers all datasets; otherwise the new
        // document goes to the session's one.
        d.field("dataset")->readOnly = s.dataset != CV_ALL_DATASETS;
        PdDmsField file = field("file", cvtext::text(cvtext::LabelFile), sourceFile, 0);
        file.browseFile = true;
        d.fields.push_back(file);
        d.buttons = okCancel();
        return editLoop(d, [&] {
            const std::string path = d.value("file");
            // Thrown rather than returned: editLoop catches an Invalid refusal, shows its text in
            // the form and lets the user choose again.
            if (!QFileInfo(QString::fromStdString(path)).isFile())
                throw cvstore::RefusedError(cvstore::Refusal::Invalid, cvtext::text(cvtext::ChooseFile));
            ProfileFields f = readForm(d, {});
            // An application left empty is derived from the chosen file; if none matches, it stays
            // empty.
            if (f.app.empty())
                if (const auto app = s.store->applicationForFile(path))
                    f.app = app->code;
            // The author is taken from the session, not from the form. The caller's number was set
            // to 0 earlier and gets a value only once addProfile returns, so a cancel or failure
            // leaves 0.
            const std::string dataset = d.value("dataset");
            *doc = s.store->addProfile(dataset, s.user.code, f, path, cvstore::extractText(path));
            return CV_OK;
        });
    });
}

CVRESULT CVCHECKINOUT(CVDOC negdoc, std::int16_t out)
{
    return call([&](Session& s) -> CVRESULT {
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (negdoc == INT32_MIN)
            return CV_NOTFOUND;
        // The sign carries no meaning here: -42 and 42 name the same document.
        const CVDOC doc = negdoc < 0 ? -negdoc : negdoc;
        const Profile p = requireProfile(s, doc);
        if (out) {
            // A checkout by the same user counts too, so a second one is refused.
            if (!p.checkedOutBy.empty())
                return CV_CHECKEDOUT;
            // The copy must exist before checkOut records its path. If the store refuses, the copy
            // is removed so that no unrecorded working file stays behind.
            const std::string working = copyToWork(s, p, 0);
            try {
                s.store->checkOut(p.number, s.user.code, working);
            } catch (...) {
                QFile::remove(QString::fromStdString(working));
                throw;
            }
            return CV_OK;
        }
        // On check-in, CV_CHECKEDOUT has the opposite sense: the document is not checked out at
        // all.
        if (p.checkedOutBy.empty())
            return CV_CHECKEDOUT;
        if (p.checkedOutBy != s.user.code)
            return CV_DENIED;
        // The check-in reads its text from the working file, so that must still be there; if not,
        // the checkout stays in place.
        if (!QFileInfo(QString::fromStdString(p.checkoutPath)).isFile())
            return CV_STOREFAILED;
        s.store->checkIn(p.number, s.user.code, cvstore::extractText(p.checkoutPath));
        return CV_OK;
    });
}

CVRESULT CVACTIVATE(CVDOC* doc, const char* dataset)
{
    return call([&](Session& s) -> CVRESULT {
        if (!doc || !textArg(dataset ? dataset : "", CV_DATASET_SIZE - 1))
            return CV_STOREFAILED;
        // A document number of 0 means that the user is asked for one.
        if (*doc == 0) {
            PdDmsDialog ask;
            ask.kind = "goto";
            ask.title = cvtext::text(cvtext::GotoTitle);
            ask.fields.push_back(field("number", cvtext::text(cvtext::LabelDocumentNumber), "", 10));
            ask.buttons = okCancel();
            if (cvdlg::run(ask) != "ok")
                return CV_CANCELLED;
            const QString number = QString::fromStdString(ask.value("number")).trimmed();
            bool ok = false;
            // Spaces around the number are accepted, so " 42 " gives 42. An empty field, "4x", 0,
            // a negative number or one too large for an int, such as 9999999999, gives
            // CV_NOTFOUND.
            const int n = number.toInt(&ok);
            if (!ok || n <= 0)
                return CV_NOTFOUND;
            *doc = n;
        }
        const Profile p = requireProfile(s, *doc);
        PdDmsDialog d = profileForm("profile", cvtext::text(cvtext::ProfileTitle), p, true);
        d.buttons = {{"retrieve", cvtext::text(cvtext::Retrieve)}, {"close", cvtext::text(cvtext::Close)}};
        // CV_PICKED only reports the wish to retrieve; nothing is copied here, and the caller
        // finds the number in doc.
        return cvdlg::run(d) == "retrieve" ? CV_PICKED : CV_OK;
    });
}

CVRESULT CVACTIVATEVERSIONS(CVDOC* doc, const char* dataset)
{
    return call([&](Session& s) -> CVRESULT {
        if (!doc || !textArg(dataset ? dataset : "", CV_DATASET_SIZE - 1))
            return CV_STOREFAILED;
        const Profile p = requireProfile(s, *doc);
        const auto versions = s.store->versions(p.id);
        PdDmsDialog d;
        d.kind = "versions";
        d.title = titleFor(cvtext::VersionsTitle, p);
        // Row i shows versions[i]; the lookup after the dialog depends on that, so rows must not
        // be sorted or skipped here.
        for (const auto& v : versions)
            d.rows.push_back(std::to_string(v.number) + "\t" + v.created + "\t" + v.author + "\t" +
                             std::to_string(v.size) + "\t" + v.originalName);
        if (!versions.empty())
            d.selected = {static_cast<int>(versions.size() - 1)};
        d.buttons = {{"retrieve", cvtext::text(cvtext::Retrieve)}, {"close", cvtext::text(cvtext::Close)}};
        if (cvdlg::run(d) != "retrieve" || d.selected.empty())
            return CV_OK;
        const int row = d.selected.front();
        if (row < 0 || static_cast<std::size_t>(row) >= versions.size())
            return CV_OK;
        // Stores the version's number, not its row: with versions 1, 2 and 4, row 2 stores 4. The
        // next CVRETRIEVE of this document uses it.
        s.chosenVersion[p.number] = versions[static_cast<std::size_t>(row)].number;
        return CV_PICKED;
    });
}

CVRESULT CVGLOBALCOPY(CVDOC* doc, std::int16_t mode, const char* target)
{
    return call([&](Session& s) -> CVRESULT {
        (void)mode;
        if (!doc)
            return CV_STOREFAILED;
        // A null, overlong, empty or unknown target is refused before the profile is read. On
        // success the caller's number is replaced by that of the copy.
        const auto name = textArg(target, CV_DATASET_SIZE - 1);
        if (!name || name->empty() || !s.store->dataset(*name))
            return CV_NODATASET;
        const Profile p = requireProfile(s, *doc);
        *doc = s.store->copyProfile(p.number, *name, s.user.code);
        return CV_OK;
    });
}

CVRESULT CVLAUNCH(CVDOC doc, const char* app)
{
    return call([&](Session& s) -> CVRESULT {
        const auto code = textArg(app, CV_APPCODE_MAXLEN);
        if (!code)
            return CV_STOREFAILED;
        const auto application = s.store->application(*code);
        if (!application)
            return CV_NOTFOUND;
        // Marks take precedence over the argument: with 12 and 15 marked and 20 passed, the files
        // of 12 and 15 are opened. Document 20 counts only when nothing is marked.
        std::vector<CVDOC> docs = s.marks;
        if (docs.empty())
            docs.push_back(doc);
        std::vector<std::string> files;
        // Every copy is made before the start, so if one throws, the application is not started
        // with part of the files.
        for (CVDOC d : docs)
            files.push_back(copyToWork(s, requireProfile(s, d), 0));
        return startApplication(s, *application, files);
    });
}

CVRESULT CVMARKPROFILE(CVDOC doc, std::int16_t flag)
{
    return call([&](Session& s) -> CVRESULT {
        requireProfile(s, doc);
        const auto at = std::find(s.marks.begin(), s.marks.end(), doc);
        // Flag 0 marks and any other value unmarks. Repeating either changes nothing, so a
        // document is in the list at most once.
        if (flag == 0 && at == s.marks.end())
            s.marks.push_back(doc);
        else if (flag != 0 && at != s.marks.end())
            s.marks.erase(at);
        return CV_OK;
    });
}

CVRESULT CVCLEARMARKLIST()
{
    return call([&](Session& s) -> CVRESULT {
        // With the list empty, CVLAUNCH goes back to the document it is given.
        s.marks.clear();
        return CV_OK;
    });
}

}  // extern "C"
