// Profile and full-text searches, the last results and the worklist.
#include "cvint/cvint.h"

#include "cvint/dialogs.h"
#include "cvint/dms_strings.h"
#include "cvint/session.h"

#include <QString>

#include <cstring>

using namespace cvsess;

namespace {

// The hit limit passed to the store for both searches and the worklist.
constexpr int MaxHits = 1000;

PdDmsField field(const char* key, cvtext::Id label, std::string value, int maxLength)
{
    PdDmsField f;
    f.key = key;
    f.label = cvtext::text(label);
    f.value = std::move(value);
    f.maxLength = maxLength;
    return f;
}

std::vector<PdDmsButton> searchCancel()
{
    return {{"ok", cvtext::text(cvtext::SearchButton)}, {"cancel", cvtext::text(cvtext::Cancel)}};
}

// The counterpart of numberOf: an unset bound of 0 shows as an empty field and is read back as 0.
std::string numberText(std::int32_t n)
{
    return n ? std::to_string(n) : std::string();
}

// A number field of the search form: empty is 0; nullopt when not a number.
std::optional<std::int32_t> numberOf(const std::string& text)
{
    const QString t = QString::fromStdString(text).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // The conversion also fails for numbers beyond the int range, so "3000000000" is refused like
    // "12a" or "-5".
    const int n = t.toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

// The query-by-example form over the session's profile criteria; false when
// the user cancels. Input the blocks cannot hold is refused in the form.
bool askProfileCriteria(Session& s)
{
    // Criteria that do not decode open as an empty form instead of failing the search.
    auto q = cvcrit::decodeQbe(s.qbe, s.qbeComment).value_or(cvstore::ProfileQuery{});
    using namespace cvqbe;
    PdDmsDialog d;
    d.kind = "qbe";
    d.title = cvtext::text(cvtext::ProfileSearchTitle);
    // Each text limit is the size of its field in the criteria block less one for the terminating
    // zero. The comment has a block of its own and so takes its limit from there.
    d.fields = {field("numberfrom", cvtext::LabelNumberFrom, numberText(q.numberFrom), 10),
                field("numberto", cvtext::LabelNumberTo, numberText(q.numberTo), 10),
                field("name", cvtext::LabelNamePattern, q.namePattern, NameSize - 1),
                field("app", cvtext::LabelApplication, q.app, CodeSize - 1),
                field("author", cvtext::LabelAuthor, q.author, CodeSize - 1),
                field("typist", cvtext::LabelTypist, q.typist, CodeSize - 1),
                field("createdfrom", cvtext::LabelCreatedFrom, q.createdFrom, DateSize - 1),
                field("createdto", cvtext::LabelCreatedTo, q.createdTo, DateSize - 1),
                field("changedfrom", cvtext::LabelChangedFrom, q.changedFrom, DateSize - 1),
                field("changedto", cvtext::LabelChangedTo, q.changedTo, DateSize - 1),
                field("keywords", cvtext::LabelKeywords, q.keywords, KeywordsSize - 1),
                field("addinfo", cvtext::LabelAddInfo, q.addinfo, AddInfoSize - 1),
                field("comment", cvtext::LabelComment, q.comment, CV_QBECOMMENT_SIZE - 1),
                field("checkedoutby", cvtext::LabelCheckedOutBy, q.checkedOutBy, CodeSize - 1)};
    d.buttons = searchCancel();
    // The dialog keeps the user's input between rounds. Ten rejected rounds end like a cancel.
    for (int tries = 0; tries < 10; ++tries) {
        if (cvdlg::run(d) != "ok")
            return false;
        cvstore::ProfileQuery n;
        const auto from = numberOf(d.value("numberfrom")), to = numberOf(d.value("numberto"));
        n.namePattern = d.value("name");
        n.app = d.value("app");
        n.author = d.value("author");
        n.typist = d.value("typist");
        n.createdFrom = d.value("createdfrom");
        n.createdTo = d.value("createdto");
        n.changedFrom = d.value("changedfrom");
        n.changedTo = d.value("changedto");
        n.keywords = d.value("keywords");
        n.addinfo = d.value("addinfo");
        n.comment = d.value("comment");
        n.checkedOutBy = d.value("checkedoutby");
        // A bound that is not a number skips the encoding and goes straight to the hint below.
        if (from && to) {
            n.numberFrom = *from;
            n.numberTo = *to;
            cvcrit::QbeBlock block;
            cvcrit::CommentBlock comment;
            cvcrit::encodeQbe(n, block, comment);
            // What does not fit or does not parse comes back for correction.
            const auto back = cvcrit::decodeQbe(block, comment);
            // A text that comes back different was not stored whole, and a failed decode means
            // that some value was not understood; both return the user to the form.
            if (back && back->namePattern == n.namePattern && back->keywords == n.keywords &&
                back->addinfo == n.addinfo && back->comment == n.comment) {
                // The two blocks are replaced together and only after the check, so a cancelled or
                // rejected form leaves the session's earlier criteria intact.
                s.qbe = block;
                s.qbeComment = comment;
                return true;
            }
        }
        d.message = cvtext::text(cvtext::CriteriaHint);
    }
    return false;
}

bool askFullText(Session& s)
{
    PdDmsDialog d;
    d.kind = "fulltext";
    d.title = cvtext::text(cvtext::FullTextTitle);
    d.message = cvtext::text(cvtext::FullTextHint);
    d.fields = {field("query", cvtext::LabelSearchFor, cvcrit::fieldText(s.fullText.data(), 0, CV_FULLTEXT_SIZE),
                      CV_FULLTEXT_SIZE - 1)};
    d.buttons = searchCancel();
    if (cvdlg::run(d) != "ok")
        return false;
    // Cut to one less than the buffer, so that the text is followed by at least one zero.
    const std::string query = d.value("query").substr(0, CV_FULLTEXT_SIZE - 1);
    // Clearing first removes the tail of the previous query: "tax" written over "contract" would
    // otherwise read "taxtract".
    s.fullText.fill(0);
    std::memcpy(s.fullText.data(), query.data(), query.size());
    return true;
}

void countOut(const std::vector<cvstore::Hit>& hits, std::int16_t* count, std::int32_t* total)
{
    // Both outputs are optional. The 16-bit count stops at 32767 while total carries the full
    // number, so 40000 hits would give 32767 and 40000.
    if (count)
        *count = static_cast<std::int16_t>(std::min<std::size_t>(hits.size(), INT16_MAX));
    if (total)
        *total = static_cast<std::int32_t>(hits.size());
}

// Keeps the results and lets the user pick one.
CVRESULT showResults(Session& s, std::vector<cvstore::Hit> hits, CVDOC* doc, std::int16_t* count,
                     std::int32_t* total, char* picked)
{
    // Set before the list is shown, so the caller has the counts even if the user picks nothing.
    countOut(hits, count, total);
    // The vector is moved from, so the code below must read the session's list and not hits. An
    // empty result also replaces the previous one, and CVSEARCHRES then has nothing of the older
    // search to show.
    s.lastResults = std::move(hits);
    if (s.lastResults->empty())
        return CV_NOTFOUND;
    return pickFromList("results", cvtext::text(cvtext::SearchResultsTitle), *s.lastResults, doc, picked);
}

}  // namespace

extern "C" {

CVRESULT CVSEARCHPROFILE2(CVDOC* doc, const char* dataset, std::int16_t* count, std::int32_t* total, char* picked,
                          std::int16_t flag)
{
    return call([&](Session& s) -> CVRESULT {
        const auto name = textArg(dataset ? dataset : "", CV_DATASET_SIZE - 1);
        if (!doc || !name)
            return CV_STOREFAILED;
        *doc = 0;
        if (picked)
            picked[0] = 0;
        const auto datasets = searchDatasets(s, *name);
        // Flag 0 lets the user edit the criteria first; any other value searches with those
        // already in the session, for example from CVSETQBE. A cancel leaves count and total
        // untouched.
        if (flag == 0 && !askProfileCriteria(s))
            return CV_CANCELLED;
        // Decoded from the session after the form, since the form may just have replaced the
        // blocks.
        const auto q = cvcrit::decodeQbe(s.qbe, s.qbeComment);
        if (!q)
            return CV_STOREFAILED;
        return showResults(s, s.store->searchProfiles(*q, datasets, MaxHits), doc, count, total, picked);
    });
}

CVRESULT CVSEARCHTEXT2(CVDOC* doc, const char* dataset, std::int16_t* count, std::int32_t* total,
                       const char* criteria, std::int16_t flag)
{
    return call([&](Session& s) -> CVRESULT {
        const auto name = textArg(dataset ? dataset : "", CV_DATASET_SIZE - 1);
        const auto text = textArg(criteria ? criteria : "", CV_FULLTEXT_SIZE - 1);
        if (!doc || !name || !text)
            return CV_STOREFAILED;
        *doc = 0;
        const auto datasets = searchDatasets(s, *name);
        // A text passed in replaces the session's query before the dialog opens, so it appears
        // there for editing and stays even after a cancel. An empty or null one keeps the previous
        // query.
        if (!text->empty()) {
            s.fullText.fill(0);
            std::memcpy(s.fullText.data(), text->data(), text->size());
        }
        if (flag == 0 && !askFullText(s))
            return CV_CANCELLED;
        // The query is parsed only now, so a text that cannot be parsed fails here and the last
        // results stay as they were.
        const auto match = cvcrit::parseFullText(cvcrit::fieldText(s.fullText.data(), 0, CV_FULLTEXT_SIZE));
        if (!match)
            return CV_STOREFAILED;
        return showResults(s, s.store->searchText(*match, datasets, MaxHits), doc, count, total, nullptr);
    });
}

CVRESULT CVSEARCHRES(CVDOC* doc)
{
    return call([&](Session& s) -> CVRESULT {
        if (!doc)
            return CV_STOREFAILED;
        *doc = 0;
        // No search has been made in this session yet.
        if (!s.lastResults)
            return CV_NOTFOUND;
        // Documents deleted since the search drop out of the list.
        std::vector<cvstore::Hit> still;
        // One store lookup per hit. The surviving hits keep the data they had at the time of the
        // search; only their existence is checked.
        for (const auto& h : *s.lastResults)
            if (s.store->profile(h.number))
                still.push_back(h);
        // Copied, not moved, because the next line still shows the same list.
        s.lastResults = still;
        return pickFromList("results", cvtext::text(cvtext::LastResultsTitle), still, doc, nullptr);
    });
}

CVRESULT CVWORKLIST(CVDOC* doc)
{
    return call([&](Session& s) -> CVRESULT {
        if (!doc)
            return CV_STOREFAILED;
        *doc = 0;
        // The worklist is read afresh on each call and not stored in lastResults, so CVSEARCHRES
        // goes on showing the last search.
        return pickFromList("worklist", cvtext::text(cvtext::WorklistTitle), s.store->worklist(s.user.code, MaxHits),
                            doc, nullptr);
    });
}

}  // extern "C"
