/*
 * Holds the process's one session and gives the interface functions their shared steps: taking
 * text in, writing answers out, copying a document's file to the work directory and showing a pick
 * list. A call enters through the call template, which counts itself in and out and turns
 * exceptions into result codes; requireProfile, copyToWork and searchDatasets therefore report
 * trouble by throwing. The count lives apart from the session and survives its removal. Neither is
 * guarded by a lock, so callers on several threads need an order of their own.
 */
#include "cvint/session.h"

#include "cvint/ansi_text.h"
#include "cvint/dialogs.h"
#include "cvint/dms_strings.h"
#include "cvint/file_copy.h"
#include "platform/win/dosdrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace cvsess {

namespace {
// A function-local static is built at first use, so it does not depend on the order in which other
// files' globals are set up.
std::unique_ptr<Session>& slot()
{
    static std::unique_ptr<Session> s;
    return s;
}
int calls = 0;
}  // namespace

Session* current()
{
    return slot().get();
}

// An earlier session is destroyed here together with its store, but its local copies stay on disk;
// only remove() deletes those.
void install(std::unique_ptr<Session> session)
{
    slot() = std::move(session);
}

// The files go first because their list is part of the session. Call it only when no interface
// call still uses the session, since call() hands its body a plain reference.
void remove()
{
    if (Session* s = current())
        for (const auto& [doc, files] : s->localCopies)
            for (const auto& f : files)
                QFile::remove(QString::fromStdString(f));
    slot().reset();
}

int depth()
{
    return calls;
}

CallScope::CallScope()
{
    ++calls;
}

// Counting down in a destructor keeps the count right when the body throws. A call made from a
// dialog's message loop brings it to 2 and back to 1.
CallScope::~CallScope()
{
    --calls;
}

CVRESULT codeOf(cvstore::Refusal why)
{
    // Without a default label the compiler can warn when a new Refusal has no case. Invalid leaves
    // the switch and shares its code with a store failure.
    switch (why) {
    case cvstore::Refusal::None:
        return CV_OK;
    case cvstore::Refusal::NotFound:
        return CV_NOTFOUND;
    case cvstore::Refusal::Denied:
        return CV_DENIED;
    case cvstore::Refusal::CheckedOut:
    case cvstore::Refusal::Changed:
        return CV_CHECKEDOUT;
    case cvstore::Refusal::NoDataset:
        return CV_NODATASET;
    case cvstore::Refusal::Invalid:
        break;
    }
    return CV_STOREFAILED;
}

std::optional<std::string> textArg(const char* text, std::size_t maxLength)
{
    if (!text)
        return std::nullopt;
    // Looking one byte past the limit tells a full text from one too long: with maxLength 8, eight
    // characters and a terminator give 8 and pass, nine characters give 9 and are refused.
    const std::size_t n = strnlen(text, maxLength + 1);
    if (n > maxLength)
        return std::nullopt;
    return std::string(text, n);
}

void answer(char* buffer, std::int16_t size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    // A size of 9 copies at most 8 bytes and puts the terminator at buffer[8]. Bytes after the
    // terminator keep their old content.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

void answerName(char* buffer, std::int16_t size, const std::string& utf8)
{
    // Converted before it is cut, so that size counts bytes of the code page and the cut cannot
    // split a UTF-8 sequence.
    answer(buffer, size, cvansi::toAnsi(utf8));
}

cvstore::Profile requireProfile(Session& s, CVDOC doc)
{
    // The store's counter hands out numbers from 1, so 0 and negative numbers are refused without
    // a query.
    auto p = doc > 0 ? s.store->profile(doc) : std::nullopt;
    if (!p)
        throw cvstore::RefusedError(cvstore::Refusal::NotFound, "no document " + std::to_string(doc));
    return *p;
}

std::string copyToWork(Session& s, const cvstore::Profile& p, int version)
{
    const auto versions = s.store->versions(p.id);
    if (versions.empty())
        throw cvstore::StoreError("document has no file");
    // Starts at the last entry, so a number that no entry carries, 0 for one, ends up there. The
    // pointer leads into versions, which must stay unchanged until the copy is done.
    const cvstore::Version* v = &versions.back();
    for (const auto& each : versions)
        if (each.number == version)
            v = &each;
    const QString suffix = QFileInfo(QString::fromStdString(v->path)).suffix();
    const QString dir = QString::fromStdString(s.workDir);
    if (!QDir().mkpath(dir))
        throw cvstore::StoreError("cannot create the work directory");
    // Never overwrite an earlier copy: the user may have changed it.
    QString target;
    // Document 12, version 3, suffix doc gives 12v3.doc, then 12v3_2.doc, 12v3_3.doc and so on
    // until a name is free.
    for (int n = 1;; ++n) {
        target = QStringLiteral("%1/%2v%3%4%5")
                     .arg(dir)
                     .arg(p.number)
                     .arg(v->number)
                     .arg(n == 1 ? QString() : QStringLiteral("_%1").arg(n))
                     .arg(suffix.isEmpty() ? QString() : "." + suffix);
        if (!QFileInfo::exists(target))
            break;
    }
    if (!cvstore::copyStoredFile(v->path, v->deflated, target.toStdString()).ok())
        throw cvstore::StoreError("cannot copy the document's file");
    return target.toStdString();
}

std::string dosName(const std::string& hostPath)
{
    std::string dos;
    return PdHostToDosPath(hostPath, dos) ? dos : hostPath;
}

std::vector<std::string> searchDatasets(Session& s, const std::string& dataset)
{
    const std::string base = dataset.empty() ? s.dataset : dataset;
    auto names = cvcrit::scopeDatasets(s.scope, base);
    if (!names)
        throw cvstore::RefusedError(cvstore::Refusal::Invalid, "bad search scope");
    // A missing dataset is refused by name here; passed on to a search, it would merely match
    // nothing.
    for (const auto& n : *names)
        if (!s.store->dataset(n))
            throw cvstore::RefusedError(cvstore::Refusal::NoDataset, "no dataset " + n);
    return *names;
}

CVRESULT pickFromList(const char* kind, const std::string& title, const std::vector<cvstore::Hit>& hits,
                      CVDOC* doc, char* pickedDataset)
{
    PdDmsDialog d;
    d.kind = kind;
    d.title = title;
    d.message = hits.size() == 1 ? cvtext::text(cvtext::OneDocument)
                                 : cvtext::text(cvtext::ManyDocuments, std::to_string(hits.size()));
    // Rows go in the order of hits, because the selected row number is used below as an index into
    // hits.
    for (const auto& h : hits)
        d.rows.push_back(std::to_string(h.number) + "\t" + h.dataset + "\t" + h.name);
    d.buttons = {{"retrieve", cvtext::text(cvtext::Retrieve)},
                 {"select", cvtext::text(cvtext::Select)},
                 {"close", cvtext::text(cvtext::Close)}};
    const std::string a = cvdlg::run(d);
    *doc = 0;
    if ((a != "retrieve" && a != "select") || d.selected.empty())
        return CV_OK;
    const int row = d.selected.front();
    // The row number comes back from the dialog, so it is checked against the list before it is
    // used as an index.
    if (row < 0 || static_cast<std::size_t>(row) >= hits.size())
        return CV_OK;
    *doc = hits[static_cast<std::size_t>(row)].number;
    // pickedDataset must have room for 9 bytes: eight characters and the terminator.
    if (pickedDataset)
        answer(pickedDataset, 9, hits[static_cast<std::size_t>(row)].dataset);
    return a == "retrieve" ? CV_PICKED : CV_OK;
}

}  // namespace cvsess
