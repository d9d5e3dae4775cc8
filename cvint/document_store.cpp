/*
 * Holds the rules and query building that a store needs whatever database keeps it. The check
 * functions test values and throw a RefusedError through refuse at the first broken rule, so a
 * caller that returns from one may go on to write. For searches, profileConditions turns a
 * ProfileQuery into SQL fragments with their bound values, using likePattern, containsPattern and
 * queryWords for the values and the caller's CaseBlindSql for the comparison. Nothing here touches
 * a database or keeps state between calls.
 */
#include "cvint/document_store.h"

#include "cvint/ansi_text.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace cvstore {

namespace {

[[noreturn]] void refuse(const std::string& text)
{
    throw RefusedError(Refusal::Invalid, text);
}

}  // namespace

std::string nowText()
{
    // Zero-padded fields from year down to second make text order the same as time order, which
    // the date conditions in profileConditions rely on.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string applicationExtension(const std::string& path)
{
    const std::string suffix = std::filesystem::path(path).extension().string();
    // The suffix still has its dot: "a.tar.gz" gives ".gz" and so "gz". A name such as ".profile"
    // has no suffix and gives an empty string.
    return suffix.empty() ? suffix : suffix.substr(1);
}

bool DocumentStore::validCode(const std::string& code, std::size_t maxLength)
{
    // The empty test is needed because all_of is true for an empty range. The cast keeps bytes
    // above 127 from reaching isalnum as negative values, which is undefined.
    return !code.empty() && code.size() <= maxLength && std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

void checkFields(const ProfileFields& f)
{
    using cvansi::ansiLength;
    // Free text is measured with ansiLength, the app and typist codes in bytes.
    if (f.name.empty() || ansiLength(f.name) > 70 || f.app.size() > 8 || f.typist.size() > 8 ||
        ansiLength(f.keywords) > 240 || ansiLength(f.comment) > 4000 || ansiLength(f.addinfo) > 4000)
        refuse("a profile has a name of 1 to 70 characters, keywords of at most 240, "
               "a comment and additional information of at most 4000");
}

void checkDataset(const std::string& name, const std::string& description)
{
    if (!DocumentStore::validCode(name, 8) || description.size() > 60)
        refuse("a dataset name has 1 to 8 letters or digits, a description at most 60 characters");
}

void checkGroup(const Group& group)
{
    if (!DocumentStore::validCode(group.code, 4) || group.name.size() > 95)
        refuse("a group code has 1 to 4 letters or digits, a name at most 95 characters");
}

void checkUser(const User& user)
{
    // The default dataset has only an upper limit, since a user may have none.
    if (!DocumentStore::validCode(user.code, 8) || user.login.empty() || user.login.size() > 32 ||
        user.fullName.size() > 41 || user.dataset.size() > 8)
        refuse("a user code has 1 to 8 letters or digits, a login 1 to 32 characters, a full name at most 41");
}

void checkApplication(const Application& app)
{
    if (!DocumentStore::validCode(app.code, 8) || app.appClass.size() != 2 || app.description.size() > 80 ||
        app.command.empty() || app.command.size() > 255 || app.extension.size() > 8)
        refuse("an application has a code of 1 to 8 letters or digits, a two-letter class, "
               "a description of at most 80 and a command line of 1 to 255 characters");
}

std::string likePattern(const std::string& wildcard)
{
    std::string out;
    for (char c : wildcard) {
        if (c == '*')
            out += '%';
        else if (c == '?')
            out += '_';
        else {
            // Escaped so that these match themselves: "50%_a*" becomes "50\%\_a%".
            if (c == '%' || c == '_' || c == '\\')
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string containsPattern(const std::string& word)
{
    // Unlike in likePattern, * and ? are ordinary characters here: "a*b" becomes "%a*b%".
    std::string out = "%";
    for (char c : word) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

std::vector<std::string> queryWords(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';') {
            if (!word.empty())
                out.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // word is collected.
            word.clear();
        } else
            word += c;
    }
    // The last word has no separator after it to push it out.
    if (!word.empty())
        out.push_back(std::move(word));
    return out;
}

std::vector<ProfileCondition> profileConditions(const ProfileQuery& q, const CaseBlindSql& caseBlind)
{
    std::vector<ProfileCondition> out;
    auto add = [&](std::string sql, std::optional<std::variant<std::int64_t, std::string>> value = {}) {
        // The leading " AND " means the caller's SQL must already have a condition before these.
        // Values must be bound in the order of this list.
        out.push_back({" AND " + std::move(sql), std::move(value)});
    };
    // Zero sets no bound.
    if (q.numberFrom)
        add("p.number >= ?", std::int64_t{q.numberFrom});
    if (q.numberTo)
        add("p.number <= ?", std::int64_t{q.numberTo});
    if (!q.namePattern.empty())
        add(caseBlind.like("p.name"), likePattern(q.namePattern));
    for (const auto& [column, value] : {std::pair{"p.app", &q.app}, std::pair{"p.author", &q.author},
                                        std::pair{"p.typist", &q.typist}})
        if (!value->empty())
            add(caseBlind.equal(column), *value);
    // Comparing just the first 10 characters, the date, makes the upper bound include its whole
    // day: "2024-03-05 17:20:00" meets a createdTo of "2024-03-05".
    for (const auto& [column, value] :
         {std::pair{"substr(p.created, 1, 10) >= ?", &q.createdFrom}, std::pair{"substr(p.created, 1, 10) <= ?", &q.createdTo},
          std::pair{"substr(p.changed, 1, 10) >= ?", &q.changedFrom}, std::pair{"substr(p.changed, 1, 10) <= ?", &q.changedTo}})
        if (!value->empty())
            add(column, *value);
    // Each word becomes a condition of its own, so "red, blue" finds texts holding both, in either
    // order. Text of separators alone adds none.
    for (const auto& [column, text] : {std::pair{"p.keywords", &q.keywords}, std::pair{"p.addinfo", &q.addinfo},
                                       std::pair{"p.comment", &q.comment}})
        for (const auto& w : queryWords(*text))
            add(caseBlind.like(column), containsPattern(w));
    if (!q.checkedOutBy.empty())
        add(caseBlind.equal("p.checked_out_by"), q.checkedOutBy);
    if (q.onlyCheckedOut)
        add("p.checked_out_by <> ''");
    if (q.onlyNotCheckedOut)
        add("p.checked_out_by = ''");
    return out;
}

}  // namespace cvstore
