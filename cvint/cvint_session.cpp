// Loading, the session's data and datasets, records, criteria and scope.
#include "cvint/cvint.h"

#include "cvint/command_text.h"
#include "cvint/default_store.h"
#include "cvint/dialogs.h"
#include "cvint/dms_strings.h"
#include "cvint/records.h"
#include "cvint/session.h"
#include "cvint/store_location.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

using namespace cvsess;

namespace {

// The DMS's string file: beside the program, else in the store.
std::string stringsFile(const Session& s, const std::string& name)
{
    // canonicalPath resolves the link to the running program and gives its directory, so a program
    // started through a symbolic link still looks beside the real file.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = program + "/" + QString::fromStdString(name);
    if (QFileInfo::exists(beside))
        return beside.toStdString();
    const std::string dir = s.store->directory();
    const QString inStore = QString::fromStdString(dir + "/" + name);
    // The directory may be empty, and the path built from it would then point to the root
    // directory; hence the test before the file is looked for.
    if (!dir.empty() && QFileInfo::exists(inStore))
        return inStore.toStdString();
    const QString installed = QString::fromStdString(cvdlg::stringsDirectory() + "/" + name);
    // If the file is nowhere, the path beside the program is returned although nothing is there,
    // so callers must not take the result as proof that it exists.
    return QFileInfo::exists(installed) ? installed.toStdString() : beside.toStdString();
}

// Codes and dataset names are compared without regard to case.
bool sameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Reads the store anew on each call and turns every entry into its fixed record form; an unknown
// kind gives an empty list.
std::vector<std::vector<char>> recordList(Session& s, std::int16_t kind)
{
    std::vector<std::vector<char>> out;
    switch (kind) {
    case CV_REC_USER:
        for (const auto& u : s.store->users())
            out.push_back(cvrec::userRecord(u));
        break;
    case CV_REC_APP:
        for (const auto& a : s.store->applications())
            out.push_back(cvrec::applicationRecord(a));
        break;
    case CV_REC_GROUP:
        for (const auto& g : s.store->groups())
            out.push_back(cvrec::groupRecord(g));
        break;
    case CV_REC_DATASET:
        for (const auto& d : s.store->datasets())
            out.push_back(cvrec::datasetRecord(d));
        break;
    default:
        break;
    }
    return out;
}

// Also the test for a known kind: CVGETRECORD refuses a size of 0. The value must match the length
// of what the cvrec functions build, because the caller's buffer is checked against it before a
// whole record is copied.
int recordSize(std::int16_t kind)
{
    switch (kind) {
    case CV_REC_USER:
        return cvrec_user::Size;
    case CV_REC_APP:
        return cvrec_app::Size;
    case CV_REC_GROUP:
        return cvrec_group::Size;
    case CV_REC_DATASET:
        return cvrec_dataset::Size;
    default:
        return 0;
    }
}

// Where a record's key lies: its code at offset 0, a dataset's name at 5.
struct KeyField {
    int offset, width;
};

// Datasets take the default branch. Unknown kinds do not get here, as CVGETRECORD has already
// turned them away by their size.
KeyField keyField(std::int16_t kind)
{
    switch (kind) {
    case CV_REC_USER:
        return {0, CV_USERCODE_MAXLEN + 1};
    case CV_REC_APP:
        return {0, CV_APPCODE_MAXLEN + 1};
    case CV_REC_GROUP:
        return {0, cvrec_group::CodeSize};
    default:
        return {cvrec_dataset::Name, CV_DATASET_SIZE};
    }
}

}  // namespace

extern "C" {

CVRESULT CVNOTLOADED()
{
    // The sense follows the name: 0 when a session is loaded, 1 when none is.
    return current() ? 0 : 1;
}

CVRESULT CVLOADCORVANE(const char* command)
{
    // Loading again succeeds without reading the command, so it cannot change the store or dataset
    // of a running session.
    if (current())
        return CV_OK;
    // An empty command is treated like a missing one.
    const auto cmd = cvcmd::parse(command && *command ? command : nullptr);
    if (!cmd)
        return CV_STOREFAILED;
    const auto location = cvstore::locate(cmd->store);
    if (!location)
        return CV_STOREFAILED;
    const std::string login = cvdlg::currentLogin();
    if (login.empty())
        return CV_NOTENROLLED;
    // The session is built apart and installed as the very last step. Each early return or
    // exception destroys it, so a half-loaded one never becomes current.
    auto s = std::make_unique<Session>();
    try {
        // Asked before openStore, which may create the store; afterwards the answer would no
        // longer tell whether it had been there.
        const bool exists = cvstore::storeExists(*location);
        if (!exists && !cmd->defaultStore)
            return CV_STOREFAILED;  // a named store is made with dmsadmin, never by a typo
        // A database of the DBA's making gets its tables on first use.
        bool made = false;
        s->store = cvstore::openStore(*location, true, cvstore::Access::ReadWrite, &made);
        if (made)
            cvstore::populateDefaults(*s->store, login);
        // Without its texts the DMS's dialogs would be unreadable.
        if (!cvtext::load(stringsFile(*s, "corvane.ctx")))
            return CV_STOREFAILED;
        // Looked up after the defaults were filled in, so a user entered by that step is found on
        // the first load.
        const auto user = s->store->userByLogin(login);
        if (!user)
            return CV_NOTENROLLED;
        s->user = *user;
        // The command's dataset comes first, then the user's own, then the first one in the store.
        // With no datasets at all the name stays empty and the load still succeeds.
        std::string dataset = cmd->dataset.empty() ? user->dataset : cmd->dataset;
        if (dataset.empty()) {
            const auto all = s->store->datasets();
            if (!all.empty())
                dataset = all.front().name;
        }
        if (!dataset.empty() && dataset != CV_ALL_DATASETS) {
            const auto ds = s->store->dataset(dataset);
            if (!ds)
                return CV_NODATASET;
            // Takes the store's own spelling of the name, not the one typed in the command.
            dataset = ds->name;
        }
        s->dataset = dataset;
        const auto work = cvcmd::hostPath(cmd->work);
        const std::string dir = s->store->directory();
        // The command's work directory wins. Otherwise it is "work" in the store's directory, or
        // "cvwork" in the home directory for a store without one. The user's code is added in each
        // case: a store in /srv/dms and user AB give /srv/dms/work/AB.
        s->workDir = work ? *work : dir.empty() ? QDir::homePath().toStdString() + "/cvwork" : dir + "/work";
        s->workDir += "/" + user->code;
        // mkpath creates missing parents and also succeeds when the directory is already there.
        if (!QDir().mkpath(QString::fromStdString(s->workDir)))
            return CV_STOREFAILED;
    } catch (const std::exception&) {
        // Store errors end here as a result code, since C callers cannot handle a C++ exception.
        return CV_STOREFAILED;
    }
    install(std::move(s));
    return CV_OK;
}

CVRESULT CVEXITCORVANE()
{
    remove();
    return CV_OK;
}

CVRESULT CVGETDATA(CVDOC doc, char* text, std::int16_t size)
{
    if (!text || size <= 0)
        return CV_STOREFAILED;
    // The buffer carries the request in and the answer out, so the request is copied before the
    // buffer is cleared. strnlen keeps the read within size if no terminating zero was sent.
    const std::string request(text, strnlen(text, static_cast<std::size_t>(size)));
    // From here on a failure leaves the caller an empty text instead of the request.
    text[0] = 0;
    return call([&](Session& s) -> CVRESULT {
        if (request == "%D")
            answer(text, size, s.dataset);
        else if (request == "%U")
            answer(text, size, s.user.code);
        else if (request == "%N")
            answerName(text, size, s.user.fullName.empty() ? s.user.code : s.user.fullName);
        else if (request == "%T")
            answer(text, size,
                   s.dataset == CV_ALL_DATASETS ? cvtext::text(cvtext::AllDatasets)
                                                : cvtext::text(cvtext::DatasetTitle, s.dataset));
        else if (request.rfind("%O", 0) == 0 && sameName(request.substr(2), "corvane.ctx"))
            answer(text, size, dosName(stringsFile(s, "corvane.ctx")));
        else if (request == "%M" || request == "%L") {
            // Only these two requests concern the document; the others ignore doc.
            const auto p = requireProfile(s, doc);
            if (request == "%M")
                answerName(text, size, p.name);
            else
                answer(text, size, p.app);
        } else
            return CV_STOREFAILED;
        return CV_OK;
    });
}

CVRESULT CVCHANGEDATASET(const char* name)
{
    return call([&](Session& s) -> CVRESULT {
        const auto wanted = textArg(name, CV_DATASET_SIZE - 1);
        if (!wanted)
            return CV_NODATASET;
        std::string chosen = *wanted;
        // An empty name asks the user; any other is looked up without a dialog.
        if (chosen.empty()) {
            const auto all = s.store->datasets();
            PdDmsDialog d;
            d.kind = "datasets";
            d.title = cvtext::text(cvtext::ChangeDatasetTitle);
            // Row 0 stands for all datasets, which shifts the others by one: all[i] is in row i +
            // 1.
            d.rows.push_back(std::string(CV_ALL_DATASETS) + "\t" + cvtext::text(cvtext::AllDatasets));
            for (std::size_t i = 0; i < all.size(); ++i) {
                d.rows.push_back(all[i].name + "\t" + all[i].description);
                if (sameName(all[i].name, s.dataset))
                    d.selected = {static_cast<int>(i + 1)};
            }
            d.buttons = {{"ok", cvtext::text(cvtext::Ok)}, {"cancel", cvtext::text(cvtext::Cancel)}};
            if (cvdlg::run(d) != "ok" || d.selected.empty())
                return CV_CANCELLED;
            const int row = d.selected.front();
            // There is one row more than there are datasets, hence > and not >=. With three
            // datasets, rows 0 to 3 are valid and row 3 is all[2].
            if (row < 0 || static_cast<std::size_t>(row) > all.size())
                return CV_CANCELLED;
            chosen = row == 0 ? std::string(CV_ALL_DATASETS) : all[static_cast<std::size_t>(row - 1)].name;
        }
        // This name stands for every dataset, so it is accepted without a lookup in the store.
        if (chosen == CV_ALL_DATASETS) {
            s.dataset = chosen;
            return CV_OK;
        }
        const auto ds = s.store->dataset(chosen);
        if (!ds)
            return CV_NODATASET;
        s.dataset = ds->name;
        return CV_OK;
    });
}

CVRESULT CVSETSEARCHSCOPE(std::int16_t flag, const cvscope_t* scope)
{
    return call([&](Session& s) -> CVRESULT {
        if (flag == 0) {
            // The scope is tested against the current dataset before it is stored, so a refused
            // one leaves the old scope in force.
            if (!scope || !cvcrit::scopeDatasets(*scope, s.dataset))
                return CV_STOREFAILED;
            s.scope = *scope;
            return CV_OK;
        }
        const auto all = s.store->datasets();
        PdDmsDialog d;
        d.kind = "scope";
        d.title = cvtext::text(cvtext::SearchScopeTitle);
        d.message = cvtext::text(cvtext::SearchScopeHint);
        d.multiSelect = true;
        d.rows.push_back(std::string(CV_ALL_DATASETS) + "\t" + cvtext::text(cvtext::AllDatasets));
        // Used to preselect rows, and only for a scope that lists datasets.
        const auto covered = cvcrit::scopeDatasets(s.scope, s.dataset);
        if (s.scope.mode == CV_SCOPE_ALL)
            d.selected.push_back(0);
        for (std::size_t i = 0; i < all.size(); ++i) {
            d.rows.push_back(all[i].name + "\t" + all[i].description);
            if (s.scope.mode == CV_SCOPE_LISTED && covered)
                for (const auto& n : *covered)
                    if (sameName(n, all[i].name))
                        d.selected.push_back(static_cast<int>(i + 1));
        }
        d.buttons = {{"ok", cvtext::text(cvtext::Ok)}, {"cancel", cvtext::text(cvtext::Cancel)}};
        if (cvdlg::run(d) != "ok")
            return CV_CANCELLED;
        // Starts zeroed, so a name shorter than its eight bytes is padded with zeros by the copy
        // below.
        cvscope_t chosen{};
        int listed = 0;
        for (int row : d.selected) {
            if (row == 0)
                chosen.mode = CV_SCOPE_ALL;
            else if (row > 0 && static_cast<std::size_t>(row) <= all.size()) {
                // A ninth dataset refuses the whole choice, and the previous scope stays.
                if (listed == 8)
                    return CV_STOREFAILED;  // the scope holds at most eight datasets
                const auto& name = all[static_cast<std::size_t>(row - 1)].name;
                std::memcpy(chosen.datasets[listed++], name.data(), std::min<std::size_t>(name.size(), 8));
            }
        }
        // Choosing all datasets overrides single ones picked with it, and their names are wiped.
        // With nothing picked the mode keeps its initial zero.
        if (chosen.mode != CV_SCOPE_ALL) {
            if (listed)
                chosen.mode = CV_SCOPE_LISTED;
            else
                std::memset(chosen.datasets, 0, sizeof chosen.datasets);
        } else
            std::memset(chosen.datasets, 0, sizeof chosen.datasets);
        s.scope = chosen;
        return CV_OK;
    });
}

CVRESULT CVGETSEARCHSCOPE(cvscope_t* scope)
{
    return call([&](Session& s) -> CVRESULT {
        if (!scope)
            return CV_STOREFAILED;
        *scope = s.scope;
        return CV_OK;
    });
}

CVRESULT CVGETQBE(char* criteria, char* comment)
{
    return call([&](Session& s) -> CVRESULT {
        if (!criteria || !comment)
            return CV_STOREFAILED;
        // Copies the whole blocks, not just text up to a zero. No size is passed, so the caller's
        // buffers must be as large as the blocks.
        std::memcpy(criteria, s.qbe.data(), s.qbe.size());
        std::memcpy(comment, s.qbeComment.data(), s.qbeComment.size());
        return CV_OK;
    });
}

CVRESULT CVSETQBE(const char* criteria, const char* comment)
{
    return call([&](Session& s) -> CVRESULT {
        if (!criteria)
            return CV_STOREFAILED;
        cvcrit::QbeBlock block;
        // Zeroed, so a null comment clears the earlier comment criterion instead of keeping it.
        cvcrit::CommentBlock text{};
        // Reads the full block size whatever the content, so the caller must supply that many
        // bytes.
        std::memcpy(block.data(), criteria, block.size());
        if (comment)
            std::memcpy(text.data(), comment, text.size());
        // Both blocks are decoded together before either is stored; a refusal keeps the old
        // criteria.
        if (!cvcrit::decodeQbe(block, text))
            return CV_STOREFAILED;
        s.qbe = block;
        s.qbeComment = text;
        return CV_OK;
    });
}

CVRESULT CVGETFULLTEXT(char* criteria)
{
    return call([&](Session& s) -> CVRESULT {
        if (!criteria)
            return CV_STOREFAILED;
        // The whole field is copied with its trailing zeros, so the buffer must hold all of it.
        std::memcpy(criteria, s.fullText.data(), s.fullText.size());
        return CV_OK;
    });
}

CVRESULT CVSETFULLTEXT(const char* criteria)
{
    return call([&](Session& s) -> CVRESULT {
        const auto text = textArg(criteria, CV_FULLTEXT_SIZE - 1);
        if (!text)
            return CV_STOREFAILED;
        // The text is at most one less than the field, so a zero always follows it. It is not
        // parsed here; a query that cannot be parsed is refused by CVSEARCHTEXT2.
        s.fullText.fill(0);
        std::memcpy(s.fullText.data(), text->data(), text->size());
        return CV_OK;
    });
}

CVRESULT CVQBETOFULLTEXT(char* criteria)
{
    return call([&](Session& s) -> CVRESULT {
        if (!criteria)
            return CV_STOREFAILED;
        // Cleared first, so CV_NOTFOUND leaves an empty text. The caller's buffer must hold
        // CV_FULLTEXT_SIZE bytes.
        std::memset(criteria, 0, CV_FULLTEXT_SIZE);
        const auto q = cvcrit::decodeQbe(s.qbe, s.qbeComment);
        // Criteria that do not decode and criteria that have no full-text form end the same way,
        // in CV_NOTFOUND.
        const auto text = q ? cvcrit::qbeToFullText(*q) : std::nullopt;
        if (!text)
            return CV_NOTFOUND;
        std::memcpy(criteria, text->data(), text->size());
        return CV_OK;
    });
}

CVRESULT CVDONTCHECKAPP()
{
    // Accepted without effect, and without needing a loaded session.
    return CV_OK;
}

CVRESULT CVDONTDISABLE()
{
    return CV_OK;
}

CVRESULT CVGETRECORD(std::int16_t kind, std::int16_t key, std::int16_t op, void* buffer, std::int16_t size)
{
    return call([&](Session& s) -> CVRESULT {
        const int need = recordSize(kind);
        // All arguments are checked before the buffer is touched; size must cover a full record of
        // this kind, also for a keyed read.
        if (!buffer || need == 0 || size < need || key != 1)
            return CV_STOREFAILED;
        auto* out = static_cast<char*>(buffer);
        const std::vector<char>* found = nullptr;
        std::vector<std::vector<char>> keyed;
        if (op == CV_OP_FIRST) {
            // Takes a snapshot for this kind and rewinds its cursor. CV_OP_NEXT walks the
            // snapshot, so later changes in the store show only after another CV_OP_FIRST.
            s.recordLists[kind] = recordList(s, kind);
            s.recordCursors[kind] = 0;
        }
        if (op == CV_OP_FIRST || op == CV_OP_NEXT) {
            auto& list = s.recordLists[kind];
            auto& at = s.recordCursors[kind];
            if (at >= list.size())
                return CV_NOTFOUND;
            // The cursor moves past the record handed out: with three records, one FIRST and two
            // NEXT calls return them all, and a third NEXT gives CV_NOTFOUND.
            found = &list[at++];
        } else if (op == CV_OP_KEYED) {
            // The key is the text at the buffer's start, read within its
            // field's width; a dataset's record compares its name field.
            const KeyField field = keyField(kind);
            // Read into a string now, because the same buffer receives the record at the end.
            const std::string wanted = cvcrit::fieldText(out, 0, field.width);
            keyed = recordList(s, kind);
            // The pointer found refers into keyed, which is therefore declared outside this branch
            // and must not change before the copy.
            for (const auto& r : keyed)
                if (sameName(cvcrit::fieldText(r.data(), field.offset, field.width), wanted))
                    found = &r;
            if (!found)
                return CV_NOTFOUND;
        } else
            return CV_STOREFAILED;
        std::memcpy(out, found->data(), found->size());
        return CV_OK;
    });
}

CVRESULT CVVALIDOPTION(std::int16_t option, std::int16_t* answerOut)
{
    // Tests the session itself instead of going through call, so it can answer while another
    // operation is running.
    if (!current())
        return CV_NOTLOADED;
    // The answer is 0 unless the end is reached, so an unsupported option and a busy session both
    // report 0.
    if (answerOut)
        *answerOut = 0;
    if (option != 145)
        return CV_OK;
    // Option 145 is refused with CV_BUSY while an operation is still in progress.
    if (depth() > 0)
        return CV_BUSY;
    if (answerOut)
        *answerOut = 1;
    return CV_OK;
}

}  // extern "C"
