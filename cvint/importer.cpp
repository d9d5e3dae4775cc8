#include "cvint/importer.h"

#include "cvint/ansi_text.h"
#include "cvint/file_copy.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace cvstore {

namespace {

// The profile name of a file: its name without the last extension, as many
// characters as the desktop shows.
std::string profileName(const std::string& file)
{
    std::string name = std::filesystem::path(file).filename().string();
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return cvansi::cutToAnsi(name, 70);
}

struct Pending {
    std::string file;
    std::int32_t number;
    bool cut;
};

void collect(const std::filesystem::path& dir, std::vector<std::string>& files, std::vector<ImportNote>& skipped)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        skipped.push_back({dir.string(), "cannot read the directory: " + ec.message()});
        return;
    }
    std::vector<std::filesystem::path> subdirs;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        const auto& entry = *it;
        const auto linkStatus = entry.symlink_status(ec);
        const auto status = entry.status(ec);
        if (std::filesystem::is_directory(status)) {
            if (std::filesystem::is_symlink(linkStatus))
                skipped.push_back({entry.path().string(), "a link to a directory, not followed"});
            else
                subdirs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(status))
            files.push_back(entry.path().string());
        else if (std::filesystem::is_symlink(linkStatus))
            skipped.push_back({entry.path().string(), "a link to nothing"});
        else
            skipped.push_back({entry.path().string(), "not a regular file"});
    }
    if (ec)
        skipped.push_back({dir.string(), "cannot read the whole directory: " + ec.message()});
    for (const auto& sub : subdirs)
        collect(sub, files, skipped);
}

}  // namespace

std::vector<std::string> filesToImport(const std::vector<std::string>& paths, std::vector<ImportNote>& skipped)
{
    std::vector<std::string> files;
    for (const auto& p : paths) {
        std::error_code ec;
        const auto path = std::filesystem::absolute(p, ec).lexically_normal();
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::is_regular_file(status))
            files.push_back(path.string());
        else if (std::filesystem::is_directory(status)) {
            std::vector<std::string> found;
            collect(path, found, skipped);
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (std::filesystem::exists(status))
            throw RefusedError(Refusal::Invalid, p + " is not a regular file");
        else
            throw RefusedError(Refusal::NotFound, "no file or directory " + p);
    }
    return files;
}

ImportReport importFiles(Store& store, const ImportOptions& options, const std::vector<std::string>& files,
                         const std::function<void(std::size_t, const std::string&)>& progress)
{
    ImportReport report;
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::deque<std::future<ExtractedText>> ahead;
    std::size_t next = 0;
    auto readAhead = [&] {
        while (next < files.size() && ahead.size() < workers)
            ahead.push_back(std::async(std::launch::async, [file = files[next++], limit = options.textLimit] {
                return extractText(file, limit);
            }));
    };

    std::optional<Store::Batch> batch;
    std::chrono::steady_clock::time_point batchStart;
    std::vector<Pending> pending;
    // False when the store failed: what the batch held is not imported.
    auto commit = [&]() -> bool {
        if (!batch)
            return true;
        try {
            batch->commit();
        } catch (const std::exception& e) {
            batch.reset();
            for (const auto& p : pending)
                report.failed.push_back({p.file, std::string("not saved: ") + e.what()});
            pending.clear();
            return false;
        }
        batch.reset();
        for (auto& p : pending) {
            if (p.cut)
                report.textCut.push_back(p.file);
            report.imported.emplace_back(std::move(p.file), p.number);
        }
        pending.clear();
        return true;
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        readAhead();
        const ExtractedText text = ahead.front().get();
        ahead.pop_front();
        const std::string& file = files[i];
        try {
            if (!batch) {
                batch.emplace(store);
                batchStart = std::chrono::steady_clock::now();
            }
            std::optional<std::int32_t> holder;
            if (!options.again)
                if (const auto prior = store.importedFrom(options.dataset, file); !prior.empty()) {
                    const std::string hash = sha256OfFile(file);
                    for (const auto& [number, sha] : prior)
                        if (!hash.empty() && sha == hash)
                            holder = number;
                }
            if (holder)
                report.alreadyThere.push_back({file, "document " + std::to_string(*holder)});
            else {
                ProfileFields fields;
                fields.name = profileName(file);
                fields.app = options.app;
                if (fields.app.empty())
                    if (const auto app = store.applicationForFile(file))
                        fields.app = app->code;
                fields.keywords = options.keywords;
                const auto number = store.addProfileInBatch(options.dataset, options.author, fields, file, text.text);
                pending.push_back({file, number, text.cut});
            }
        } catch (const std::exception& e) {
            report.failed.push_back({file, e.what()});
        }
        if (progress)
            progress(i + 1, file);
        if (batch && std::chrono::steady_clock::now() - batchStart >= options.commitEvery && !commit()) {
            report.notTried = files.size() - i - 1;
            break;
        }
    }
    commit();
    for (auto& f : ahead)
        f.wait();
    return report;
}

}  // namespace cvstore
