/*
 * Compares the document files on disk with the rows that name them, in two passes under one write
 * batch. The first pass walks the version rows, collects each file name and reports rows whose
 * file is absent. The second walks the documents directory and uses that set to find files without
 * a row, which are removed, listed or set aside as foreign.
 */
#include "cvint/store_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

namespace cvstore {

namespace {

// documents/DATASET/GROUP/PROFILE.VERSION[-N][.EXT], as the store names them.
bool isDocumentName(const std::string& relative)
{
    // The whole relative path must match: "documents/1/2/34.1-2.pdf" does, while an extension of
    // nine characters does not.
    static const std::regex name(R"(documents/[0-9]+/[0-9]+/[0-9]+\.[0-9]+(-[0-9]+)?(\.[A-Za-z0-9]{1,8})?)");
    return std::regex_match(relative, name);
}

}  // namespace

CheckReport checkStore(Store& store, bool repair)
{
    CheckReport report;
    Store::Batch lock(store);
    std::set<std::string> named;
    auto rows = store.db().prepare(
        "SELECT p.number, v.version, v.file FROM versions v JOIN profiles p ON p.id = v.profile_id "
        "ORDER BY p.number, v.version");
    const std::filesystem::path root = store.directory();
    while (rows.step()) {
        const std::string file = rows.text(2);
        named.insert(file);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(root / file, ec))
            report.missing.push_back("document " + std::to_string(rows.integer(0)) + " version " +
                                     std::to_string(rows.integer(1)) + ": " + file);
    }
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root / "documents", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // Made relative to the store with forward slashes, the form that both the set and
        // isDocumentName compare against.
        const std::string relative = std::filesystem::relative(it->path(), root, ec).generic_string();
        if (named.count(relative))
            continue;
        // A file whose name the store would not give is reported but never deleted, even in
        // repair.
        if (!isDocumentName(relative)) {
            report.foreign.push_back(relative);
            continue;
        }
        // Read before the removal, since afterwards there is no file left to measure.
        const auto size = it->file_size(ec);
        // Without repair nothing is deleted, and the file still counts in removed and removedBytes
        // as what a repair would take. A failed removal is noted and its error cleared, because
        // the loop condition stops on a set ec.
        if (repair && !std::filesystem::remove(it->path(), ec)) {
            report.failed.push_back(relative + ": " + ec.message());
            ec.clear();
            continue;
        }
        report.removed.push_back(relative);
        report.removedBytes += size;
    }
    std::sort(report.removed.begin(), report.removed.end());
    lock.commit();
    return report;
}

}  // namespace cvstore
