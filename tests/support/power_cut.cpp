/*
 * Replays recorded file changes on an in-memory model of a tree and collects the contents a disk
 * could show after a cut. The recorder takes a snapshot, then stores changes as an observer;
 * possibleStates() feeds those under the root one at a time to Model and gathers its states after
 * each. Model keeps one map of names for the disk and one for the present, both pointing into the
 * same nodes, plus the ordered list of entry changes that separate them. materialize() turns such
 * a state back into real files.
 */
#include "tests/support/power_cut.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// One file or directory of the model: what the disk holds of it for sure,
// and what it holds now.
struct Node {
    bool directory = false;
    std::string durable;
    std::string current;
};

// A change of a directory's entries not yet made durable.
struct EntryChange {
    std::optional<std::string> from;  // the name removed (or renamed from)
    std::optional<std::string> to;    // the name added (or renamed to)
    std::size_t node = 0;
    int needs = -1;                   // index of the pending change that made from, or -1
};

// "a/b" gives "a", and "a" gives the empty string, which is also how possibleStates() names the
// root itself.
std::string Parent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class Model {
public:
    explicit Model(const TreeState& start)
    {
        for (const auto& [path, content] : start) {
            const bool dir = !path.empty() && path.back() == '/';
            const std::string name = dir ? path.substr(0, path.size() - 1) : path;
            nodes_.push_back({dir, content, content});
            durable_[name] = current_[name] = nodes_.size() - 1;
        }
    }

    void apply(const PdFileChange& c, const std::string& path, const std::string& target)
    {
        using K = PdFileChange::Kind;
        switch (c.kind) {
        case K::create:
        case K::makeDirectory:
            // Nodes are appended and never removed, so an index stays valid while durable_ or a
            // pending change still refers to it.
            nodes_.push_back({c.kind == K::makeDirectory, {}, {}});
            link(std::nullopt, path, nodes_.size() - 1);
            break;
        case K::write:
            if (Node* n = nodeAt(path)) {
                const auto at = static_cast<std::size_t>(c.offset);
                // A write past the end fills the gap with zeros: "abc" with "xy" written at 5
                // grows to 7 bytes, and bytes 3 and 4 stay zero.
                if (n->current.size() < at + c.bytes.size())
                    n->current.resize(at + c.bytes.size(), '\0');
                n->current.replace(at, c.bytes.size(), c.bytes);
            }
            break;
        case K::truncate:
            if (Node* n = nodeAt(path))
                n->current.resize(static_cast<std::size_t>(c.offset), '\0');
            break;
        case K::syncFile:
            // Only the data becomes durable. The name waits for its directory's sync, so a new
            // file that was synced can still be missing after a cut.
            if (Node* n = nodeAt(path))
                n->durable = n->current;
            break;
        case K::rename:
            if (current_.count(path))
                link(path, target, current_.at(path));
            break;
        case K::remove:
            if (current_.count(path))
                link(path, std::nullopt, current_.at(path));
            break;
        case K::syncDirectory: {
            std::vector<EntryChange> kept;
            std::vector<int> newIndex(pending_.size(), -1);
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                const EntryChange& e = pending_[i];
                // A rename is filed under its new name, so the sync of the target's directory
                // settles it.
                const std::string& name = e.to ? *e.to : *e.from;
                if (Parent(name) == path) {
                    applyTo(durable_, e);
                } else {
                    newIndex[i] = static_cast<int>(kept.size());
                    kept.push_back(e);
                    // Indexes shift as settled changes leave the list, and a change whose
                    // prerequisite was settled becomes free (-1). If 0 is settled and 2 needs 1,
                    // then 1 becomes 0 and 2 becomes 1, needing 0. A needed change comes earlier
                    // in the list, so its new index is already known here.
                    kept.back().needs = e.needs >= 0 ? newIndex[static_cast<std::size_t>(e.needs)] : -1;
                }
            }
            pending_ = std::move(kept);
            break;
        }
        }
    }

    // Every state the disk may hold if the power went now.
    void states(std::set<TreeState>& out) const
    {
        const std::size_t n = pending_.size();
        if (n > 20)
            throw std::runtime_error("too many changes not made durable to try every combination");
        // Each bit of mask says whether that pending change reached the disk. For a create of "t"
        // (0) and its rename to "f" (1, needing 0), masks 0, 1 and 3 are kept; mask 2, the rename
        // without the create, is dropped.
        for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
            bool consistent = true;
            for (std::size_t i = 0; i < n && consistent; ++i)
                if ((mask >> i) & 1)
                    consistent = pending_[i].needs < 0 || ((mask >> pending_[i].needs) & 1);
            if (!consistent)
                continue;
            std::map<std::string, std::size_t> entries = durable_;
            // Applied in recorded order, since a later change may act on a name an earlier one
            // made.
            for (std::size_t i = 0; i < n; ++i)
                if ((mask >> i) & 1)
                    applyTo(entries, pending_[i]);
            // Each reachable file whose data is not durable: either version.
            std::vector<std::pair<std::string, const Node*>> open;
            TreeState base;
            for (const auto& [name, index] : entries) {
                const Node& node = nodes_[index];
                if (node.directory)
                    base[name + "/"] = "";
                else if (node.durable == node.current)
                    base[name] = node.current;
                else
                    open.emplace_back(name, &node);
            }
            // Two unsynced files give four picks; with none open the single pick adds base itself.
            for (std::size_t pick = 0; pick < (std::size_t{1} << open.size()); ++pick) {
                TreeState s = base;
                for (std::size_t j = 0; j < open.size(); ++j)
                    s[open[j].first] = ((pick >> j) & 1) ? open[j].second->current : open[j].second->durable;
                out.insert(std::move(s));
            }
        }
    }

private:
    Node* nodeAt(const std::string& path)
    {
        const auto it = current_.find(path);
        return it == current_.end() ? nullptr : &nodes_[it->second];
    }

    void link(std::optional<std::string> from, std::optional<std::string> to, std::size_t node)
    {
        EntryChange e{from, to, node, -1};
        // The search runs from the newest because a name may have been given more than once. When
        // nothing is found the entry is already durable and needs stays -1.
        if (from) {
            // the latest pending change that gave the entry this name
            for (std::size_t i = pending_.size(); i-- > 0;)
                if (pending_[i].to == from) {
                    e.needs = static_cast<int>(i);
                    break;
                }
        }
        applyTo(current_, e);
        pending_.push_back(e);
    }

    static void applyTo(std::map<std::string, std::size_t>& entries, const EntryChange& e)
    {
        // Erasing first lets a rename onto the same name keep its entry; an existing target is
        // replaced.
        if (e.from)
            entries.erase(*e.from);
        if (e.to)
            entries[*e.to] = e.node;
    }

    std::vector<Node> nodes_;
    std::map<std::string, std::size_t> durable_;
    std::map<std::string, std::size_t> current_;
    std::vector<EntryChange> pending_;
};

} // namespace

// root_ is declared before start_, so it is set when the snapshot is taken. The observer holds
// this, so it must be removed before the recorder goes.
PowerCutRecorder::PowerCutRecorder(std::string hostRoot) : root_(std::move(hostRoot)), start_(snapshot(root_))
{
    PdObserveFileChanges([this](const PdFileChange& change) { changes_.push_back(change); });
}

PowerCutRecorder::~PowerCutRecorder() { stop(); }

void PowerCutRecorder::stop()
{
    // Without the flag a second stop would also clear an observer registered since the first.
    if (recording_)
        PdObserveFileChanges({});
    recording_ = false;
}

std::vector<TreeState> PowerCutRecorder::possibleStates() const
{
    // The slash keeps siblings out: with the root "/x/a", the path "/x/ab/f" does not match.
    const std::string prefix = root_ + "/";
    const auto relative = [&](const std::string& path) -> std::optional<std::string> {
        if (path == root_)
            return std::string();
        if (path.compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        return path.substr(prefix.size());
    };
    Model model(start_);
    std::set<TreeState> all;
    model.states(all);
    for (const PdFileChange& c : changes_) {
        const auto path = relative(c.path);
        if (!path)
            continue;
        std::string target;
        if (c.kind == PdFileChange::Kind::rename) {
            const auto to = relative(c.target);
            if (!to)
                continue;
            target = *to;
        }
        model.apply(c, *path, target);
        model.states(all);
    }
    return {all.begin(), all.end()};
}

TreeState PowerCutRecorder::snapshot(const std::string& hostRoot)
{
    TreeState state;
    for (const auto& e : fs::recursive_directory_iterator(hostRoot)) {
        const std::string name = fs::relative(e.path(), hostRoot).string();
        if (e.is_directory()) {
            // The trailing slash is what tells a directory from an empty file in Model and
            // materialize().
            state[name + "/"] = "";
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            state[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return state;
}

void PowerCutRecorder::materialize(const TreeState& state, const std::string& hostRoot)
{
    // hostRoot itself stays and must already exist; just its contents go.
    for (const auto& e : fs::directory_iterator(hostRoot))
        fs::remove_all(e.path());
    for (const auto& [name, content] : state) {
        if (!name.empty() && name.back() == '/') {
            fs::create_directories(hostRoot + "/" + name);
            continue;
        }
        fs::create_directories(fs::path(hostRoot + "/" + name).parent_path());
        // The temporary stream closes at the end of the statement, so the content is written out
        // before the next file is made.
        std::ofstream(hostRoot + "/" + name, std::ios::binary | std::ios::trunc) << content;
    }
}
