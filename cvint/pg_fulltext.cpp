#include "cvint/pg_fulltext.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace cvpgft {

namespace {

void quoted(std::string& out, std::string_view word)
{
    out += '\'';
    for (char c : word) {
        if (c == '\'' || c == '\\')
            out += c == '\'' ? '\'' : '\\';
        out += c;
    }
    out += '\'';
}

struct Occurrences {
    std::vector<std::uint32_t> positions;
};

}  // namespace

std::string documentVector(std::string_view name, std::string_view body)
{
    std::unordered_map<std::string, Occurrences> words;
    std::vector<const std::pair<const std::string, Occurrences>*> order;  // of first appearance
    auto take = [&](std::string_view word, std::uint32_t position) {
        auto [it, fresh] = words.try_emplace(std::string(word));
        if (fresh)
            order.push_back(&*it);
        auto& p = it->second.positions;
        // Positions count from 1 in PostgreSQL.
        const std::uint32_t at = std::min(position + 1, MaxPosition);
        if (p.size() < MaxPositionsPerWord && (p.empty() || p.back() < at))
            p.push_back(at);
    };
    const std::uint32_t nameLength = cvft::forEachWord(name, 0, take);
    cvft::forEachWord(body, nameLength + 1, take);

    // What PostgreSQL stores per word: the word, an entry, and two bytes a position.
    std::size_t size = 0;
    for (const auto* w : order)
        size += w->first.size() + 6 + 2 * w->second.positions.size();
    const bool positions = size <= VectorBudget;
    std::string out;
    std::size_t written = 0;
    for (const auto* w : order) {
        written += w->first.size() + 6 + (positions ? 2 * w->second.positions.size() : 2);
        if (written > VectorBudget)
            break;
        if (!out.empty())
            out += ' ';
        quoted(out, w->first);
        out += ':';
        const auto& o = w->second;
        const std::size_t n = positions ? o.positions.size() : 1;
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                out += ',';
            out += std::to_string(o.positions[i]);
            if (o.positions[i] <= nameLength)
                out += 'A';
        }
    }
    return out;
}

namespace {

// A term's words joined by the distance operator (<N>: a word too long to
// index still takes its place); empty when it has no word.
std::string termText(const cvft::Term& term)
{
    std::vector<std::pair<std::string, std::uint32_t>> words;
    cvft::forEachWord(term.text, 0, [&](std::string_view w, std::uint32_t p) { words.emplace_back(w, p); });
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) {
            const auto gap = words[i].second - words[i - 1].second;
            out += gap == 1 ? " <-> " : " <" + std::to_string(gap) + "> ";
        }
        quoted(out, words[i].first);
        if (term.prefix && i + 1 == words.size())
            out += ":*";
    }
    return words.size() > 1 ? "(" + out + ")" : out;
}

}  // namespace

std::string queryText(const cvft::Query& query)
{
    std::string out;
    for (const auto& group : query.all) {
        std::string any;
        for (const auto& term : group) {
            const std::string t = termText(term);
            if (t.empty())
                continue;
            any += any.empty() ? t : " | " + t;
        }
        if (any.empty())
            continue;
        if (!out.empty())
            out += " & ";
        out += "(" + any + ")";
    }
    if (out.empty())
        return out;
    for (const auto& term : query.none) {
        const std::string t = termText(term);
        if (!t.empty())
            out += " & !" + t;
    }
    return out;
}

}  // namespace cvpgft
