/*
 * Turns paths into a list of files and stores each file as a document, with two threads at work. A
 * reader thread extracts texts and hashes in list order into a bounded queue, and the calling
 * thread takes them in the same order and writes them to the store in timed batches. A file added
 * to a batch stays pending until the commit decides whether it is reported as imported or failed.
 * The list of files must stay alive and unchanged during the import, as the reader refers to it.
 */
#include "cvint/importer.h"

#include "cvint/ansi_text.h"
#include "cvint/file_copy.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace cvstore {

namespace {

// The profile name of a file: its name without the last extension, as many
// characters as the desktop shows.
std::string profileName(const std::string& file)
{
    std::string name = std::filesystem::path(file).filename().string();
    // Only the last extension goes: "report.final.txt" becomes "report.final". A dot in first
    // place is part of the name, so ".notes" stays whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return cvansi::cutToAnsi(name, 70);
}

// Reads the files' texts and content hashes on a thread of its own, ahead of
// the one the store is writing. One thread keeps up with the writer (the
// full-text index is the slow part); more only contend. Each side wakes the
// other only when it waits: a wake-up per file cost the writer a tenth of
// its time.
class ReadAhead {
public:
    // Both members are empty for a file that could not be read.
    struct Read {
        ExtractedText text;
        std::string sha256;
    };

    ReadAhead(const std::vector<std::string>& files, std::size_t textLimit)
        : files_(files), limit_(textLimit), thread_([this] { work(); })
    {
    }
    ~ReadAhead()
    {
        {
            // Set under the lock, so that the reader cannot miss it between testing for room and
            // going to sleep. A file being read is finished first, and join() waits for that.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_one();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // File i, in order.
    Read take(std::size_t i)
    {
        // The caller must ask for 0, 1, 2 and so on without gaps: the reader queues files in just
        // that order, and any other index would wait forever.
        std::unique_lock lock(mutex_);
        if (done_.empty() || done_.front().first != i) {
            // The flag is set while the lock is held and wait() releases the lock, so the reader
            // sees it before it queues the next file.
            takerWaits_ = true;
            readable_.wait(lock, [&] { return !done_.empty() && done_.front().first == i; });
            takerWaits_ = false;
        }
        Read read = std::move(done_.front().second);
        done_.pop_front();
        // Must match what work() added for this file, or the byte limit would drift.
        bytes_ -= read.text.text.size();
        // The reader goes on once half the window is free, not at each file.
        const bool wake = readerWaits_ && done_.size() <= Window / 2 && bytes_ <= MaxBytes / 2;
        lock.unlock();
        if (wake)
            room_.notify_one();
        return read;
    }

private:
    // Files and bytes of text read ahead at most; one file always.
    static constexpr std::size_t Window = 32;
    // This is 67108864 bytes. Room is tested before a file is read, when its size is not known, so
    // the queue can exceed the limit by one file's text.
    static constexpr std::size_t MaxBytes = 64 << 20;

    void work()
    {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            {
                std::unique_lock lock(mutex_);
                auto room = [&] { return stop_ || done_.empty() || (done_.size() < Window && bytes_ < MaxBytes); };
                // A sleeping reader is woken when 16 files or fewer and at most half the bytes are
                // left. An empty queue meets both conditions, so the reader cannot be left asleep
                // while take() waits for it.
                if (!room()) {
                    readerWaits_ = true;
                    room_.wait(lock, room);
                    readerWaits_ = false;
                }
                if (stop_)
                    return;
            }
            // Reading and hashing run without the lock, so the writer can take finished files
            // meanwhile.
            Read read;
            try {
                // The assignment happens only when both calls succeed. After an exception the
                // empty entry is queued all the same, since take() would otherwise wait forever
                // for this index.
                read = Read{extractText(files_[i], limit_), sha256OfFile(files_[i])};
            } catch (const std::exception&) {
                // Unreadable: the copy into the store says why.
            }
            std::unique_lock lock(mutex_);
            bytes_ += read.text.text.size();
            done_.emplace_back(i, std::move(read));
            const bool wake = takerWaits_;
            lock.unlock();
            if (wake)
                readable_.notify_one();
        }
    }

    const std::vector<std::string>& files_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable readable_, room_;
    bool takerWaits_ = false, readerWaits_ = false, stop_ = false;
    std::deque<std::pair<std::size_t, Read>> done_;  // in order
    std::size_t bytes_ = 0;                           // of the texts in done_
    std::thread thread_;  // last: it starts on members made before it
};

// A document added in the open batch, with what the report needs once the commit succeeds or
// fails.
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
    // On an error increment() makes the iterator the end, which stops the loop and leaves the
    // cause in ec. It also overwrites what the two status calls put there, so the check after the
    // loop concerns the listing alone.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        const auto& entry = *it;
        const auto linkStatus = entry.symlink_status(ec);
        const auto status = entry.status(ec);
        // status follows links and linkStatus does not: a link to a file is therefore imported
        // like a file, while a link to a directory is skipped, which also keeps the recursion out
        // of link cycles.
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
        // The path is stored as the document's source and compared on later imports, so
        // "a/../b.txt" and "b.txt" must give the same string. Links are not resolved.
        const auto path = std::filesystem::absolute(p, ec).lexically_normal();
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::is_regular_file(status))
            files.push_back(path.string());
        else if (std::filesystem::is_directory(status)) {
            std::vector<std::string> found;
            collect(path, found, skipped);
            // Directory listings come in no fixed order. Sorting covers one directory's finds
            // only; the paths themselves keep the order in which they were given.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (std::filesystem::exists(status))
            throw RefusedError(Refusal::Invalid, p + " is not a regular file");
        else
            throw RefusedError(Refusal::NotFound, "no file or directory " + p);
    }
    return files;
}

ImportReport importFiles(DocumentStore& store, const ImportOptions& options, const std::vector<std::string>& files,
                         const std::function<void(std::size_t, const std::string&)>& progress)
{
    ImportReport report;
    ReadAhead ahead(files, options.textLimit);

    // Asked once an extension: for a store on a server each question is a
    // round trip.
    std::map<std::string, std::string> applications;
    auto applicationOf = [&](const std::string& file) {
        const std::string extension = applicationExtension(file);
        auto it = applications.find(extension);
        if (it == applications.end()) {
            // A file type without an application is remembered too, as an empty code, so it is not
            // asked for again.
            const auto app = store.applicationForFile(file);
            it = applications.emplace(extension, app ? app->code : std::string()).first;
        }
        return it->second;
    };

    std::optional<DocumentStore::Batch> batch;
    std::chrono::steady_clock::time_point batchStart;
    std::vector<Pending> pending;
    // False when the store failed: what the batch held is not imported.
    auto commit = [&]() -> bool {
        // No open batch counts as success: nothing was lost.
        if (!batch)
            return true;
        try {
            batch->commit();
        } catch (const std::exception& e) {
            // The batch is gone after a failed commit, and with it every document in it, so all
            // pending files move to failed with the same cause.
            batch.reset();
            for (const auto& p : pending)
                report.failed.push_back({p.file, std::string("not saved: ") + e.what()});
            pending.clear();
            return false;
        }
        batch.reset();
        for (auto& p : pending) {
            // The name is copied here first, because the line for imported moves it away.
            if (p.cut)
                report.textCut.push_back(p.file);
            report.imported.emplace_back(std::move(p.file), p.number);
        }
        pending.clear();
        return true;
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        const ReadAhead::Read read = ahead.take(i);
        const ExtractedText& text = read.text;
        const std::string& file = files[i];
        try {
            // Opened only after take() has returned, so the wait for a batch's first file does not
            // lengthen the transaction.
            if (!batch) {
                batch.emplace(store);
                batchStart = std::chrono::steady_clock::now();
            }
            std::optional<std::int32_t> holder;
            if (!options.again)
                for (const auto& [number, sha] : store.importedFrom(options.dataset, file))
                    if (!read.sha256.empty() && sha == read.sha256)
                        holder = number;
            if (holder)
                report.alreadyThere.push_back({file, "document " + std::to_string(*holder)});
            else {
                ProfileFields fields;
                fields.name = profileName(file);
                fields.app = options.app.empty() ? applicationOf(file) : options.app;
                fields.keywords = options.keywords;
                const auto number =
                    store.addProfileInBatch(options.dataset, options.author, fields, file, text.text, read.sha256);
                pending.push_back({file, number, text.cut});
            }
        } catch (const std::exception& e) {
            report.failed.push_back({file, e.what()});
            // Some failures (a full disk) end the whole transaction.
            if (batch && !store.batchUsable()) {
                // Settles the files still pending, as failed if the commit throws. The file at
                // hand is already in failed, so with 10 files and i at 3, 6 were not tried.
                commit();
                report.notTried = files.size() - i - 1;
                break;
            }
        }
        // Looked at after each file, so a batch can outlast commitEvery by the time one file
        // takes. If the commit fails, the current file has been reported already, through pending
        // or another list, and only later ones count as not tried.
        if (batch && std::chrono::steady_clock::now() - batchStart >= options.commitEvery && !commit()) {
            report.notTried = files.size() - i - 1;
            break;
        }
        if (progress)
            progress(i + 1, file);
    }
    // Saves the last, partly filled batch; after a break there is none left and this does nothing.
    commit();
    return report;
}

}  // namespace cvstore
