// Top-k search over the index: every word of a query walks its blocks in
// document order, and a stretch of documents whose blocks' bounds cannot add
// up to more than the k-th best score so far is passed over unread. Scores
// are computed only where the bounds allow it, exclusions checked only for
// documents that would then enter the list, and phrase positions only for
// those that still would when checked, best first, a batch at a time.
#include "cvint/fulltext_index.h"

#include "cvint/sqlite_db.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace cvft {

namespace {

constexpr double K1 = 1.2, B = 0.75;

[[noreturn]] void damaged()
{
    throw cvstore::StoreError("the full-text index is damaged");
}

struct Header {
    std::int64_t id;
    DocId last;
    std::uint32_t count;
    bool lengths;                      // kept with the documents
    std::uint32_t firstPoint, points;  // the block's bounds, in the leaf's list of them
};

// The most a word may count and the shortest document it may be in, for
// documents up to last (NoDoc: the word has no more documents).
struct Bound {
    std::uint32_t maxCount = 0, minLength = UINT32_MAX;
    DocId last = NoDoc;
};

struct Weight {
    Weight(double idf, double average) : scale(idf * (K1 + 1)), perLength(K1 * B / average) {}
    double operator()(std::uint32_t count, std::uint32_t length) const
    {
        const double c = count;
        return scale * c / (c + K1 * (1 - B) + perLength * length);
    }
    double scale, perLength;
};

double idfOf(double docs, double containing)
{
    // A word in most documents still counts a little.
    const double idf = std::log((docs - containing + 0.5) / (containing + 0.5));
    return idf > 0 ? idf : 1e-6;
}

class TermLeaf;

// Where a document's positions of one word stand in its block's positions,
// so that they can be read after the search moved on: the numbers before
// them and their number. In a list of a phrase's spots a part begins with
// one whose word is null and whose count is the part's number of spots.
struct Spot {
    TermLeaf* word;
    std::size_t block;
    std::uint32_t skip, count;
};

class Leaf {
public:
    virtual ~Leaf() = default;
    // The most the leaf may score with weight w from target up to last.
    virtual double scoreBound(DocId target, const Weight& w, DocId& last)
    {
        const Bound b = bound(target);
        last = b.last;
        return b.last == NoDoc ? 0 : w(b.maxCount, b.minLength);
    }
    DocId doc() const { return doc_; }
    // Moves to the first document at or after target.
    virtual void seek(DocId target) = 0;
    // Moves to the first document from target up to upTo that scores above
    // need with w on its own, and returns it; returns a document past upTo
    // (NoDoc: the end) where there is none, possibly without moving there.
    virtual DocId seekAbove(DocId target, const Weight& w, double need, DocId upTo)
    {
        (void)w, (void)need, (void)upTo;
        seek(target);
        return doc_;
    }
    virtual std::uint32_t count() const = 0;
    // The length of doc(), in words.
    virtual std::uint32_t length() const = 0;
    virtual Bound bound(DocId target) = 0;
    // Appends where doc()'s positions stand.
    virtual void spots(std::vector<Spot>& out) = 0;
    virtual double containing() const = 0;
    // Whether a seek passed over a block that was not at hand, so that a
    // document it passed may be the leaf's.
    virtual bool missed() const = 0;
    // The words under the leaf.
    virtual void words(std::vector<TermLeaf*>& out) = 0;

protected:
    DocId doc_ = 0;  // 0: before the first document
};

// Documents' lengths from ft_doc_lengths, through the index's cache of its rows.
class Lengths {
public:
    Lengths(Tables& tables, std::unordered_map<std::int64_t, std::string>& rows) : tables_(tables), rows_(rows) {}

    // Those of docs, ascending; false when a row is not at hand.
    bool of(const std::vector<DocId>& docs, std::vector<std::uint32_t>& out)
    {
        out.resize(docs.size());
        const std::string* row = nullptr;
        std::int64_t chunk = -1;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (docs[i] / LengthChunk != chunk) {
                chunk = docs[i] / LengthChunk;
                row = rowOf(chunk);
                if (!row)
                    return false;
            }
            out[i] = lengthAt(*row, docs[i]);
            if (!out[i])
                damaged();
        }
        return true;
    }

    // Asks for the rows of documents from first to last, not to read them now.
    void want(DocId first, DocId last)
    {
        for (std::int64_t c = first / LengthChunk; c <= last / LengthChunk; ++c)
            rowOf(c);
    }

private:
    const std::string* rowOf(std::int64_t chunk)
    {
        if (const auto it = rows_.find(chunk); it != rows_.end())
            return &it->second;
        const auto read = tables_.lengthRow(chunk);
        if (!read)
            return nullptr;
        std::string row(*read);
        if (!lengthsFit(row))
            damaged();
        return &rows_.emplace(chunk, std::move(row)).first->second;
    }

    Tables& tables_;
    std::unordered_map<std::int64_t, std::string>& rows_;
};

struct Statements {
    Tables& tables;
    Lengths& lengths;
};

class TermLeaf : public Leaf {
public:
    explicit TermLeaf(const Statements& sql) : sql_(sql) {}

    // The word's blocks, in document order.
    void addHeader(std::int64_t id, std::int64_t last, std::int64_t count, std::string_view bounds)
    {
        bool lengths = false;
        if (!decodeBounds(bounds, some_, lengths) || count <= 0 || last <= 0 || last >= NoDoc ||
            (!headers_.empty() && static_cast<DocId>(last) <= headers_.back().last))
            damaged();
        headers_.push_back(Header{id, static_cast<DocId>(last), static_cast<std::uint32_t>(count), lengths,
                                  static_cast<std::uint32_t>(points_.size()), static_cast<std::uint32_t>(some_.size())});
        points_.insert(points_.end(), some_.begin(), some_.end());
        containing_ += static_cast<double>(count);
    }

    const std::vector<Header>& headers() const { return headers_; }
    // The most a block may score with w.
    double blockBound(std::size_t block, const Weight& w) const
    {
        const Header& h = headers_[block];
        double most = 0;
        for (std::uint32_t i = h.firstPoint; i < h.firstPoint + h.points; ++i)
            most = std::max(most, w(points_[i].count, points_[i].length));
        return most;
    }
    // Asks for a block's documents (and lengths, and positions), not to
    // read them now.
    void want(std::size_t block, bool positions)
    {
        const Header& h = headers_[block];
        if (!sql_.tables.docs(h.id) && !h.lengths)
            sql_.lengths.want(block ? headers_[block - 1].last + 1 : 1, h.last);
        if (positions)
            sql_.tables.positions(h.id);
    }
    bool missed() const override { return missed_; }
    void words(std::vector<TermLeaf*>& out) override { out.push_back(this); }

    bool empty() const { return headers_.empty(); }
    DocId lastDoc() const { return headers_.empty() ? 0 : headers_.back().last; }
    std::uint32_t minLength() const
    {
        std::uint32_t least = UINT32_MAX;
        for (const auto& p : points_)
            least = std::min(least, p.length);
        return least;
    }

    // Every document with its count and length, block by block.
    template <class F>
    void forEachPosting(F&& f)
    {
        for (block_ = 0; block_ < headers_.size(); ++block_) {
            if (!read()) {
                missed_ = true;
                continue;
            }
            for (std::size_t i = 0; i < docs_.size(); ++i)
                f(docs_[i], counts_[i], lengths_[i]);
        }
        block_ = 0;
        decoded_ = false;
    }

    void seek(DocId target) override
    {
        if (doc_ >= target)
            return;
        // Mostly the next document of the block.
        if (decoded_ && at_ + 1 < docs_.size() && docs_[at_ + 1] >= target) {
            doc_ = docs_[++at_];
            return;
        }
        std::size_t block = blockFor(target);
        if (block != block_ || !decoded_) {
            // Blocks not at hand are passed over, as if empty.
            for (; block < headers_.size(); ++block) {
                block_ = block;
                if (read())
                    break;
                missed_ = true;
            }
        }
        if (block == headers_.size()) {
            doc_ = NoDoc;
            return;
        }
        at_ = static_cast<std::size_t>(std::lower_bound(docs_.begin() + static_cast<std::ptrdiff_t>(at_), docs_.end(),
                                                        target) -
                                       docs_.begin());
        if (at_ == docs_.size())
            damaged();
        doc_ = docs_[at_];
    }

    // Block by block in a tight loop, past blocks whose bounds fall short.
    DocId seekAbove(DocId target, const Weight& w, double need, DocId upTo) override
    {
        if (doc_ >= target && (doc_ == NoDoc || w(count(), length()) > need))
            return doc_;
        for (DocId d = std::max(target, doc_ + 1); d <= upTo;) {
            DocId end = NoDoc;
            if (scoreBound(d, w, end) <= need) {
                if (end == NoDoc) {
                    doc_ = NoDoc;
                    return NoDoc;
                }
                d = end + 1;
                continue;
            }
            seek(d);
            if (doc_ == NoDoc)
                return NoDoc;
            for (; at_ < docs_.size() && docs_[at_] <= upTo; ++at_)
                if (w(counts_[at_], lengths_[at_]) > need) {
                    doc_ = docs_[at_];
                    return doc_;
                }
            if (at_ < docs_.size()) {
                doc_ = docs_[at_];
                return doc_;
            }
            // Left on the block's last document, below the next target.
            at_ = docs_.size() - 1;
            doc_ = docs_[at_];
            d = doc_ + 1;
        }
        return upTo == NoDoc ? NoDoc : upTo + 1;
    }

    std::uint32_t count() const override { return counts_[at_]; }
    std::uint32_t length() const override { return lengths_[at_]; }

    Bound bound(DocId target) override
    {
        const std::size_t block = blockFor(target);
        if (block == headers_.size())
            return {};
        const Header& h = headers_[block];
        // Highest count first, shortest last.
        return {points_[h.firstPoint].count, points_[h.firstPoint + h.points - 1].length, h.last};
    }

    double scoreBound(DocId target, const Weight& w, DocId& last) override
    {
        const std::size_t block = blockFor(target);
        if (block == headers_.size()) {
            last = NoDoc;
            return 0;
        }
        const Header& h = headers_[block];
        last = h.last;
        // Asked again and again within a block, with the leaf's one weight.
        if (block == boundBlock_ && &w == boundWeight_)
            return boundValue_;
        double most = 0;
        for (std::uint32_t i = h.firstPoint; i < h.firstPoint + h.points; ++i)
            most = std::max(most, w(points_[i].count, points_[i].length));
        boundBlock_ = block;
        boundWeight_ = &w;
        boundValue_ = most;
        return most;
    }

    void spots(std::vector<Spot>& out) override
    {
        if (skipsBlock_ != block_) {
            skips_.resize(counts_.size());
            std::uint32_t before = 0;
            for (std::size_t i = 0; i < counts_.size(); ++i) {
                skips_[i] = before;
                before += counts_[i];
            }
            skipsBlock_ = block_;
        }
        out.push_back(Spot{this, block_, skips_[at_], counts_[at_]});
    }

    // Appends the positions at a spot of this word; false when they are
    // not at hand.
    bool positionsAt(const Spot& spot, std::vector<std::uint32_t>& out)
    {
        auto it = positionBytes_.find(spot.block);
        if (it == positionBytes_.end()) {
            const auto bytes = sql_.tables.positions(headers_[spot.block].id);
            if (!bytes)
                return false;
            // A search that lists every match passes over all the word's
            // blocks: only so many are kept.
            if (positionBytes_.size() == KeptPositions)
                positionBytes_.clear();
            it = positionBytes_.emplace(spot.block, std::string(*bytes)).first;
        }
        const char* p = it->second.data();
        const char* const end = p + it->second.size();
        // Each number ends at a byte without the high bit; eight bytes end
        // at most eight numbers, so whole words are passed over while that
        // many are left.
        std::uint32_t left = spot.skip;
        while (left >= 8 && end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            // The ends' bits moved to each byte's lowest, summed into the top byte.
            const std::uint64_t ends = (~word & 0x8080808080808080ull) >> 7;
            left -= static_cast<std::uint32_t>((ends * 0x0101010101010101ull) >> 56);
            p += 8;
        }
        for (; left; ++p) {
            if (p == end)
                damaged();
            if (!(*p & 0x80))
                --left;
        }
        std::uint64_t position = 0, v = 0;
        for (std::uint32_t i = 0; i < spot.count; ++i) {
            if (!getVarint(p, end, v))
                damaged();
            position += v;
            out.push_back(static_cast<std::uint32_t>(position));
        }
        return true;
    }

    double containing() const override { return containing_; }

private:
    std::size_t blockFor(DocId target) const
    {
        if (block_ < headers_.size() && headers_[block_].last >= target)
            return block_;
        return static_cast<std::size_t>(
            std::lower_bound(headers_.begin() + static_cast<std::ptrdiff_t>(block_), headers_.end(), target,
                             [](const Header& h, DocId d) { return h.last < d; }) -
            headers_.begin());
    }

    // False when the block is not at hand.
    bool read()
    {
        decoded_ = false;
        skipsBlock_ = SIZE_MAX;
        at_ = 0;
        const Header& h = headers_[block_];
        const bool inlined = h.lengths;
        const auto bytes = sql_.tables.docs(h.id);
        if (!bytes) {
            if (!inlined)
                sql_.lengths.want(block_ ? headers_[block_ - 1].last + 1 : 1, h.last);
            return false;
        }
        if (!decodeDocs(*bytes, inlined, docs_, counts_, lengths_) || docs_.empty() || docs_.back() != h.last ||
            docs_.size() != h.count)
            damaged();
        if (!inlined && !sql_.lengths.of(docs_, lengths_))
            return false;
        decoded_ = true;
        return true;
    }

    Statements sql_;
    double containing_ = 0;
    std::vector<Header> headers_;
    Bounds points_, some_;
    bool missed_ = false;
    std::size_t boundBlock_ = SIZE_MAX;
    const Weight* boundWeight_ = nullptr;
    double boundValue_ = 0;
    std::size_t block_ = 0, at_ = 0;
    bool decoded_ = false;
    std::vector<DocId> docs_;
    std::vector<std::uint32_t> counts_, lengths_;
    std::vector<std::uint32_t> skips_;  // of the block skipsBlock_: each document's numbers before it
    std::size_t skipsBlock_ = SIZE_MAX;
    // Of the blocks read, by their place: a batch of phrase candidates
    // comes best first, not in the blocks' order.
    std::unordered_map<std::size_t, std::string> positionBytes_;
    static constexpr std::size_t KeptPositions = 64;
};

// A word's prefix: the words it begins, counted as one word. The words
// stand in a heap by their current document; the bound over them holds for
// a stretch of documents and is reckoned again only past it.
class PrefixLeaf : public Leaf {
public:
    PrefixLeaf(std::vector<std::unique_ptr<TermLeaf>> words, double containing)
        : words_(std::move(words)), containing_(containing)
    {
    }

    void seek(DocId target) override
    {
        if (doc_ >= target)
            return;
        if (doc_ == 0) {
            for (auto& w : words_) {
                w->seek(target);
                if (w->doc() != NoDoc)
                    heap_.push_back(w.get());
            }
            std::make_heap(heap_.begin(), heap_.end(), later);
        }
        while (!heap_.empty() && heap_.front()->doc() < target) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            heap_.back()->seek(target);
            if (heap_.back()->doc() == NoDoc)
                heap_.pop_back();
            else
                std::push_heap(heap_.begin(), heap_.end(), later);
        }
        doc_ = heap_.empty() ? NoDoc : heap_.front()->doc();
    }

    std::uint32_t count() const override
    {
        std::uint32_t n = 0;
        forEachAtDoc([&](TermLeaf& w) { n += w.count(); });
        return n;
    }

    std::uint32_t length() const override { return heap_.front()->length(); }

    Bound bound(DocId target) override
    {
        if (known_ && target >= from_ && target <= bound_.last)
            return bound_;
        Bound out;
        std::vector<TermLeaf*> all;
        if (doc_ == 0)
            for (auto& w : words_)
                all.push_back(w.get());
        for (TermLeaf* w : doc_ == 0 ? all : heap_) {
            const Bound b = w->bound(target);
            if (b.last == NoDoc)
                continue;
            out.maxCount += b.maxCount;
            out.minLength = std::min(out.minLength, b.minLength);
            out.last = std::min(out.last, b.last);
        }
        known_ = true;
        from_ = target;
        bound_ = out;
        return out;
    }

    void spots(std::vector<Spot>& out) override
    {
        forEachAtDoc([&](TermLeaf& w) { w.spots(out); });
    }

    double containing() const override { return containing_; }
    bool missed() const override
    {
        return std::any_of(words_.begin(), words_.end(), [](const auto& w) { return w->missed(); });
    }
    void words(std::vector<TermLeaf*>& out) override
    {
        for (auto& w : words_)
            out.push_back(w.get());
    }

private:
    static bool later(const TermLeaf* a, const TermLeaf* b) { return a->doc() > b->doc(); }

    // The words at doc(): the heap's top and the nodes below it that tie.
    template <class F>
    void forEachAtDoc(F&& f, std::size_t i = 0) const
    {
        if (i >= heap_.size() || heap_[i]->doc() != doc_)
            return;
        f(*heap_[i]);
        forEachAtDoc(f, 2 * i + 1);
        forEachAtDoc(f, 2 * i + 2);
    }

    std::vector<std::unique_ptr<TermLeaf>> words_;
    std::vector<TermLeaf*> heap_;
    double containing_ = 0;
    bool known_ = false;
    DocId from_ = 0;
    Bound bound_;
};

// A prefix that stands alone and matches many documents: its words' counts
// added up per document at once, with bounds per stretch of Window
// documents. Cheaper than merging the words document by document.
class DensePrefixLeaf : public Leaf {
public:
    static constexpr DocId Window = 128;

    DensePrefixLeaf(std::vector<std::unique_ptr<TermLeaf>> words, double containing) : containing_(containing)
    {
        for (const auto& w : words) {
            last_ = std::max(last_, w->lastDoc());
            minLength_ = std::min(minLength_, w->minLength());
        }
        counts_.assign(static_cast<std::size_t>(last_) + 1, 0);
        lengths_.assign(static_cast<std::size_t>(last_) + 1, 0);
        windowMax_.assign(last_ / Window + 1, 0);
        for (auto& w : words) {
            w->forEachPosting([&](DocId d, std::uint32_t n, std::uint32_t length) {
                counts_[d] += n;
                lengths_[d] = length;
                windowMax_[d / Window] = std::max(windowMax_[d / Window], counts_[d]);
            });
            missed_ = missed_ || w->missed();
        }
    }

    void seek(DocId target) override
    {
        if (doc_ >= target)
            return;
        DocId d = target;
        while (d <= last_) {
            if (!windowMax_[d / Window]) {
                d = (d / Window + 1) * Window;
                continue;
            }
            if (counts_[d]) {
                doc_ = d;
                return;
            }
            ++d;
        }
        doc_ = NoDoc;
    }

    std::uint32_t count() const override { return counts_[doc_]; }
    std::uint32_t length() const override { return lengths_[doc_]; }

    Bound bound(DocId target) override
    {
        if (target > last_)
            return {};
        return {windowMax_[target / Window], minLength_, std::min(last_, (target / Window + 1) * Window - 1)};
    }

    void spots(std::vector<Spot>&) override { damaged(); }  // never in a phrase
    double containing() const override { return containing_; }
    bool missed() const override { return missed_; }
    void words(std::vector<TermLeaf*>&) override {}  // all read at once

private:
    double containing_;
    bool missed_ = false;
    DocId last_ = 0;
    std::uint32_t minLength_ = UINT32_MAX;
    std::vector<std::uint32_t> counts_, lengths_, windowMax_;
};

// A word or a phrase of the query: its words in order with their offsets.
class Atom {
public:
    struct Part {
        std::unique_ptr<Leaf> leaf;
        std::uint32_t offset;
        Weight weight;
    };
    explicit Atom(std::vector<Part> parts) : parts_(std::move(parts))
    {
        // The rarest word leads the search for documents with all of them.
        for (std::size_t i = 0; i < parts_.size(); ++i)
            order_.push_back(i);
        std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return parts_[a].leaf->containing() < parts_[b].leaf->containing();
        });
    }

    DocId doc() const { return doc_; }
    // At most this many documents match: those of its rarest word.
    double size() const
    {
        double n = parts_.front().leaf->containing();
        for (const auto& p : parts_)
            n = std::min(n, p.leaf->containing());
        return n;
    }

    void seek(DocId target)
    {
        if (doc_ >= target)
            return;
        DocId d = target;
        for (std::size_t i = 0; i < parts_.size();) {
            Leaf& leaf = *parts_[order_[i]].leaf;
            leaf.seek(d);
            if (leaf.doc() == NoDoc) {
                doc_ = NoDoc;
                return;
            }
            if (leaf.doc() > d) {
                d = leaf.doc();
                i = 0;
            } else
                ++i;
        }
        doc_ = d;
    }

    // As Leaf::seekAbove. In a phrase the rarest word must score what the
    // others' bounds leave; the document returned is then only where the
    // next one that can may be, the atom not moved.
    DocId seekAbove(DocId target, double need, DocId upTo)
    {
        if (parts_.size() == 1) {
            const DocId at = parts_.front().leaf->seekAbove(target, parts_.front().weight, need, upTo);
            if (at <= upTo || at == NoDoc)
                doc_ = at;
            return at;
        }
        Part& lead = parts_[order_.front()];
        for (const std::size_t i : order_) {
            if (i == order_.front())
                continue;
            DocId end = NoDoc;
            need -= parts_[i].leaf->scoreBound(target, parts_[i].weight, end);
            if (end == NoDoc)
                return NoDoc;
            upTo = std::min(upTo, end);
        }
        return lead.leaf->seekAbove(target, lead.weight, need, upTo);
    }

    // At doc().
    std::uint32_t length() const { return parts_.front().leaf->length(); }
    bool phrase() const { return parts_.size() > 1; }

    double score(std::uint32_t length) const
    {
        double s = 0;
        for (const auto& p : parts_)
            s += p.weight(p.leaf->count(), length);
        return s;
    }

    // The most the atom may score from target up to the returned document;
    // kept while the target stays within that stretch.
    std::pair<double, DocId> bound(DocId target)
    {
        if (boundKnown_ && target >= boundFrom_ && target <= boundLast_)
            return {boundValue_, boundLast_};
        double s = 0;
        DocId last = NoDoc;
        for (const auto& p : parts_) {
            DocId end = NoDoc;
            s += p.leaf->scoreBound(target, p.weight, end);
            if (end == NoDoc)
                return {0, NoDoc};
            last = std::min(last, end);
        }
        boundKnown_ = true;
        boundFrom_ = target;
        boundLast_ = last;
        boundValue_ = s;
        return {s, last};
    }

    // At doc(): where each word's positions stand, for matches().
    void spots(std::vector<Spot>& out) const
    {
        for (const auto& p : parts_) {
            const std::size_t head = out.size();
            out.push_back(Spot{nullptr, 0, 0, 0});
            p.leaf->spots(out);
            out[head].count = static_cast<std::uint32_t>(out.size() - head - 1);
        }
    }

    bool missed() const
    {
        return std::any_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.leaf->missed(); });
    }
    void words(std::vector<std::pair<TermLeaf*, const Weight*>>& out) const
    {
        std::vector<TermLeaf*> leaves;
        for (const auto& p : parts_) {
            leaves.clear();
            p.leaf->words(leaves);
            for (auto* w : leaves)
                out.emplace_back(w, &p.weight);
        }
    }

    // Whether the words stand in order at the spots that spots() recorded;
    // unknown (and false) when positions were not at hand.
    bool matches(const Spot* spots, std::vector<std::uint32_t>& first, std::vector<std::uint32_t>& other,
                 bool& unknown) const
    {
        if (parts_.size() < 2)
            return true;
        spots = positionsAt(spots, first, unknown);
        for (std::size_t i = 1; i < parts_.size() && !first.empty() && !unknown; ++i) {
            spots = positionsAt(spots, other, unknown);
            const std::uint32_t shift = parts_[i].offset - parts_[0].offset;
            // Both ascending: one pass keeps the starts whose word i follows.
            std::size_t kept = 0, j = 0;
            for (const std::uint32_t p : first) {
                while (j < other.size() && other[j] < p + shift)
                    ++j;
                if (j < other.size() && other[j] == p + shift)
                    first[kept++] = p;
            }
            first.resize(kept);
        }
        return !unknown && !first.empty();
    }

private:
    // One part's positions, ascending; returns the next part's spots.
    static const Spot* positionsAt(const Spot* part, std::vector<std::uint32_t>& out, bool& unknown)
    {
        out.clear();
        const Spot* const end = part + 1 + part->count;
        for (const Spot* s = part + 1; s != end; ++s)
            if (!s->word->positionsAt(*s, out))
                unknown = true;
        if (part->count > 1)
            std::sort(out.begin(), out.end());
        return end;
    }

    std::vector<Part> parts_;
    std::vector<std::size_t> order_;  // of parts_, rarest first
    DocId doc_ = 0;
    bool boundKnown_ = false;
    DocId boundFrom_ = 0, boundLast_ = 0;
    double boundValue_ = 0;
};

// Atoms of which a document must match one.
struct Clause {
    std::vector<Atom> atoms;

    double size() const
    {
        double n = 0;
        for (const auto& a : atoms)
            n += a.size();
        return n;
    }

    DocId seek(DocId target)
    {
        DocId d = NoDoc;
        for (auto& a : atoms) {
            a.seek(target);
            d = std::min(d, a.doc());
        }
        return d;
    }

    std::pair<double, DocId> bound(DocId target)
    {
        double s = 0;
        DocId last = NoDoc;
        for (auto& a : atoms) {
            const auto [b, end] = a.bound(target);
            if (end == NoDoc)
                continue;
            s += b;
            last = std::min(last, end);
        }
        return {s, last};
    }
};

bool better(const Ranked& a, const Ranked& b)
{
    return a.score > b.score || (a.score == b.score && a.doc < b.doc);
}

// best: a heap of at most limit with the worst on top.
void admit(std::vector<Ranked>& best, std::size_t limit, const Ranked& r)
{
    if (best.size() == limit) {
        std::pop_heap(best.begin(), best.end(), better);
        best.back() = r;
    } else
        best.push_back(r);
    std::push_heap(best.begin(), best.end(), better);
}

// Documents that would enter the list if their phrases' words stand in
// order, checked best first once some have gathered: the list's threshold
// then rises before most of them are read, where in document order the
// positions of each would be.
class PhraseCandidates {
public:
    static constexpr std::size_t Batch = 128;

    std::size_t size() const { return docs_.size(); }

    // Keeps doc, which scores at most score, with the clauses' atoms at it.
    void add(DocId doc, double score, std::uint32_t length, const std::vector<Clause>& clauses)
    {
        const auto begin = static_cast<std::uint32_t>(atoms_.size());
        for (std::size_t c = 0; c < clauses.size(); ++c)
            for (const auto& a : clauses[c].atoms)
                if (a.doc() == doc) {
                    atoms_.push_back(AtomAt{c, &a, a.score(length), static_cast<std::uint32_t>(spots_.size())});
                    if (a.phrase())
                        a.spots(spots_);
                }
        docs_.push_back(Candidate{Ranked{doc, score}, begin, static_cast<std::uint32_t>(atoms_.size())});
    }

    // Admits those that match into best, best first, and forgets them all.
    void check(std::vector<Ranked>& best, std::size_t limit, const std::function<bool(DocId)>& accept,
               std::vector<std::uint32_t>& first, std::vector<std::uint32_t>& other)
    {
        std::sort(docs_.begin(), docs_.end(),
                  [](const Candidate& a, const Candidate& b) { return better(a.most, b.most); });
        for (const Candidate& d : docs_) {
            if (best.size() == limit && !better(d.most, best.front()))
                break;  // nor any after it
            double score = 0;
            bool matched = true;
            for (std::uint32_t i = d.atoms; matched && i < d.atomsEnd;) {
                const std::size_t clause = atoms_[i].clause;
                bool any = false;
                bool unknown = false;
                for (; i < d.atomsEnd && atoms_[i].clause == clause; ++i)
                    if (atoms_[i].atom->matches(spots_.data() + atoms_[i].spots, first, other, unknown)) {
                        score += atoms_[i].score;
                        any = true;
                    }
                matched = any;
            }
            const Ranked r{d.most.doc, score};
            if (!matched || (best.size() == limit && !better(r, best.front())) || (accept && !accept(r.doc)))
                continue;
            admit(best, limit, r);
        }
        docs_.clear();
        atoms_.clear();
        spots_.clear();
    }

private:
    struct AtomAt {
        std::size_t clause;
        const Atom* atom;
        double score;
        std::uint32_t spots;  // the first of its spots, when a phrase
    };
    struct Candidate {
        Ranked most;
        std::uint32_t atoms, atomsEnd;
    };
    std::vector<Candidate> docs_;
    std::vector<AtomAt> atoms_;  // the candidates' atoms, clause by clause
    std::vector<Spot> spots_;
};

}  // namespace

Index::Reading::Reading(Index& index)
{
    if (index.tables_->beginRead())
        index_ = &index;
}

Index::Reading::~Reading()
{
    if (index_)
        index_->tables_->endRead();
}

void Index::prepareSearch()
{
    tables_->prepareSearch();
}

// The range of words a prefix begins: from it up to before the returned.
std::string pastPrefix(const std::string& text)
{
    std::string after = text;
    after.back() = static_cast<char>(static_cast<unsigned char>(after.back()) + 1);
    return after;
}

class Index::Search {
public:
    Search(Index& index, double docs, double average)
        : docs_(docs), average_(average), lengths_(*index.tables_, index.lengthChunks_), sql_{*index.tables_, lengths_}
    {
    }

    // nullopt when the term can match nothing.
    std::optional<Atom> atom(const Term& term)
    {
        std::vector<std::pair<std::string, std::uint32_t>> words;
        forEachWord(term.text, 0, [&](std::string_view w, std::uint32_t p) { words.emplace_back(w, p); });
        if (words.empty())
            return std::nullopt;
        std::vector<Atom::Part> parts;
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::unique_ptr<Leaf> leaf = term.prefix && i + 1 == words.size()
                                             ? prefix(words[i].first, words.size() == 1)
                                             : word(words[i].first);
            if (!leaf)
                return std::nullopt;
            const Weight weight{idfOf(docs_, leaf->containing()), average_};
            parts.push_back(Atom::Part{std::move(leaf), words[i].second, weight});
        }
        return Atom(std::move(parts));
    }

private:
    std::unique_ptr<TermLeaf> word(const std::string& text)
    {
        auto leaf = std::make_unique<TermLeaf>(sql_);
        sql_.tables.wordBlocks(text, [&](std::int64_t id, std::int64_t last, std::int64_t count,
                                         std::string_view bounds) { leaf->addHeader(id, last, count, bounds); });
        return leaf->empty() ? nullptr : std::move(leaf);
    }

    // alone: the prefix is the whole term, so no positions are needed.
    std::unique_ptr<Leaf> prefix(const std::string& text, bool alone)
    {
        std::vector<std::int64_t> found;
        sql_.tables.prefixTerms(text, pastPrefix(text), found);
        if (found.empty())
            return nullptr;
        std::vector<std::unique_ptr<TermLeaf>> words;
        for (const auto id : found) {
            auto leaf = std::make_unique<TermLeaf>(sql_);
            sql_.tables.termBlocks(id, [&](std::int64_t block, std::int64_t last, std::int64_t count,
                                           std::string_view bounds) { leaf->addHeader(block, last, count, bounds); });
            if (!leaf->empty())
                words.push_back(std::move(leaf));
        }
        if (words.empty())
            return nullptr;
        // As if the words were independent: the share of documents with none.
        double none = 1, postings = 0;
        DocId last = 0;
        for (const auto& w : words) {
            none *= 1 - std::min(1.0, w->containing() / docs_);
            postings += w->containing();
            last = std::max(last, w->lastDoc());
        }
        const double containing = docs_ * (1 - none);
        if (alone && words.size() > 1 && last < (DocId{1} << 26) && postings * 32 >= last)
            return std::make_unique<DensePrefixLeaf>(std::move(words), containing);
        return std::make_unique<PrefixLeaf>(std::move(words), containing);
    }

    double docs_, average_;
    Lengths lengths_;
    Statements sql_;
};

namespace {

// Where a reader that fetches over a network would start: the blocks of
// the leading clause's words that may score the most, and the other words'
// blocks over the same documents, so that the first pass finds documents
// good enough to pass over most others.
void wantLikelyBlocks(const std::vector<Clause>& clauses, std::size_t limit, std::size_t most)
{
    std::vector<std::pair<TermLeaf*, const Weight*>> lead, all;
    std::vector<TermLeaf*> inPhrases;
    for (const auto& a : clauses.front().atoms)
        a.words(lead);
    for (const auto& c : clauses)
        for (const auto& a : c.atoms) {
            const std::size_t before = all.size();
            a.words(all);
            if (a.phrase())
                for (std::size_t i = before; i < all.size(); ++i)
                    inPhrases.push_back(all[i].first);
        }
    std::vector<std::pair<DocId, DocId>> ranges;
    for (const auto& [leaf, weight] : lead) {
        const auto& headers = leaf->headers();
        std::vector<std::pair<double, std::size_t>> ranked;
        for (std::size_t b = 0; b < headers.size(); ++b)
            ranked.emplace_back(leaf->blockBound(b, *weight), b);
        std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        std::size_t docs = 0;
        for (std::size_t i = 0; i < ranked.size() && i < most && docs < 4 * limit; ++i) {
            const std::size_t b = ranked[i].second;
            docs += headers[b].count;
            ranges.emplace_back(b ? headers[b - 1].last + 1 : 1, headers[b].last);
        }
    }
    for (const auto& [leaf, weight] : all) {
        const auto& headers = leaf->headers();
        for (std::size_t b = 0; b < headers.size(); ++b) {
            const DocId first = b ? headers[b - 1].last + 1 : 1;
            // A phrase's words with their positions: the first pass checks
            // the phrase there.
            if (std::any_of(ranges.begin(), ranges.end(),
                            [&](const auto& r) { return first <= r.second && headers[b].last >= r.first; }))
                leaf->want(b, std::find(inPhrases.begin(), inPhrases.end(), leaf) != inPhrases.end());
        }
    }
}

}  // namespace

std::vector<Ranked> Index::search(const Query& query, std::size_t limit, const std::function<bool(DocId)>& accept)
{
    if (pendingSet_.size())
        flush();
    if (limit == 0)
        return {};
    const Reading reading(*this);
    // The words and prefixes the query looks for, asked for at once.
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> prefixes;
    auto note = [&](const Term& term) {
        std::vector<std::string> found;
        forEachWord(term.text, 0, [&](std::string_view w, std::uint32_t) { found.emplace_back(w); });
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (term.prefix && i + 1 == found.size())
                prefixes.emplace_back(found[i], pastPrefix(found[i]));
            else
                words.push_back(found[i]);
        }
    };
    for (const auto& group : query.all)
        for (const auto& term : group)
            note(term);
    for (const auto& term : query.none)
        note(term);
    struct EndSearch {
        Tables& tables;
        ~EndSearch() { tables.endSearch(); }
    } ending{*tables_};
    // A reader that fetches in several exchanges starts again where the
    // index changed between them.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const auto stats = tables_->startSearch(words, prefixes);
        if (!stats)
            return {};
        // The lengths read before hold while no other connection wrote (this
        // one's writes drop them).
        if (stats->version != lengthsVersion_ || stats->version < 0)
            lengthChunks_.clear();
        lengthsVersion_ = stats->version;
        if (stats->docs <= 0)
            return {};
        const double average = stats->words > 0 ? stats->words / stats->docs : 1;
        // Tables that read in place answer every read: one pass. Others run
        // passes over what they have at hand, each pass's list, of documents
        // that truly match, a floor under the next one's, until a pass
        // wanted nothing it did not have.
        double floor = 0;
        bool changed = false;
        for (int pass = 0, raised = 0; !changed; ++pass) {
            // The first pass may only fetch where to start from.
            auto pending = runPass(query, limit, accept, stats->docs, average, floor, pass == 0, changed);
            if (!pending)
                continue;
            auto& best = *pending;
            if (!tables_->wanting())
                return best;
            if (best.size() == limit && best.back().score > 0 && raised < 4) {
                const double higher = best.back().score * (1 - 1e-9);
                if (higher > floor * (1 + 1e-9)) {
                    floor = higher;
                    ++raised;
                    tables_->dropWanted();
                    continue;
                }
            }
            raised = 0;
            changed = !tables_->fetchWanted();
        }
        tables_->dropWanted();
        lengthChunks_.clear();
    }
    throw cvstore::StoreError("the full-text index changed during every try of a search");
}

std::optional<std::vector<Ranked>> Index::runPass(const Query& query, std::size_t limit,
                                                  const std::function<bool(DocId)>& accept, double docs, double average,
                                                  double floor, bool first, bool& changed)
{
    Search build(*this, docs, average);

    std::vector<Clause> clauses;
    for (const auto& group : query.all) {
        Clause c;
        for (const auto& term : group)
            if (auto a = build.atom(term))
                c.atoms.push_back(std::move(*a));
        if (c.atoms.empty())
            return std::vector<Ranked>{};
        clauses.push_back(std::move(c));
    }
    if (clauses.empty())
        return std::vector<Ranked>{};
    // The rarest first: it leads, the others are asked only about its documents.
    std::sort(clauses.begin(), clauses.end(), [](const Clause& a, const Clause& b) { return a.size() < b.size(); });
    std::vector<Atom> excluded;
    for (const auto& term : query.none)
        if (auto a = build.atom(term))
            excluded.push_back(std::move(*a));
    // With what building the words wanted (a dense prefix reads all its
    // blocks at once); when all of it is at hand, this pass goes on.
    if (first && tables_->prefetchBlocks()) {
        wantLikelyBlocks(clauses, limit, tables_->prefetchBlocks());
        if (tables_->wanting()) {
            changed = !tables_->fetchWanted();
            return std::nullopt;
        }
    }

    std::vector<Ranked> best;  // a heap with the worst on top
    std::vector<std::uint32_t> firstPositions, other;
    std::vector<Spot> spots;
    PhraseCandidates candidates;
    DocId d = 1;
    while (d != NoDoc) {
        // A floor known from an earlier pass prunes as a full list would.
        const bool full = best.size() == limit || floor > 0;
        const double threshold = std::max(best.size() == limit ? best.front().score : 0, floor);
        if (full) {
            double most = 0;
            DocId last = NoDoc;
            bool exhausted = false;
            for (auto& c : clauses) {
                const auto [b, end] = c.bound(d);
                exhausted = exhausted || end == NoDoc;
                most += b;
                last = std::min(last, end);
            }
            if (exhausted)
                break;
            if (most <= threshold) {
                d = last + 1;
                continue;
            }
            // A leading word alone must score what the others cannot make
            // up; a hair lower, lest rounding lose a document.
            Clause& lead = clauses.front();
            if (lead.atoms.size() == 1) {
                const double need = threshold - (most - lead.bound(d).first);
                const DocId at = lead.atoms.front().seekAbove(d, need - 1e-9 * std::abs(need), last);
                if (at > last) {
                    d = at;
                    continue;
                }
                d = at;
            }
        }
        DocId m = d;
        bool aligned = true;
        for (auto& c : clauses) {
            const DocId at = c.seek(m);
            if (at != m)
                aligned = false;
            m = std::max(m, at);
            if (m == NoDoc)
                break;
        }
        if (m == NoDoc)
            break;
        if (!aligned) {
            d = m;
            continue;
        }
        d = m + 1;
        std::uint32_t length = 0;
        for (const auto& a : clauses.front().atoms)
            if (a.doc() == m)
                length = a.length();
        double score = 0;
        bool phrases = false;
        for (const auto& c : clauses)
            for (const auto& a : c.atoms)
                if (a.doc() == m) {
                    score += a.score(length);
                    phrases = phrases || a.phrase();
                }
        if (full && score <= threshold)
            continue;
        bool refused = false;
        for (auto& a : excluded) {
            a.seek(m);
            // Where the word's blocks or positions were not at hand, the
            // document may be excluded: refused, lest it rise above the floor.
            if (a.doc() != m) {
                refused = a.missed();
                if (refused)
                    break;
                continue;
            }
            spots.clear();
            if (a.phrase())
                a.spots(spots);
            bool unknown = false;
            if (a.matches(spots.data(), firstPositions, other, unknown) || unknown) {
                refused = true;
                break;
            }
        }
        if (refused)
            continue;
        // Positions only later, and only for the phrases that can still count.
        if (phrases) {
            candidates.add(m, score, length, clauses);
            if (candidates.size() == PhraseCandidates::Batch)
                candidates.check(best, limit, accept, firstPositions, other);
            continue;
        }
        if (accept && !accept(m))
            continue;
        admit(best, limit, Ranked{m, score});
    }
    candidates.check(best, limit, accept, firstPositions, other);
    std::sort(best.begin(), best.end(), better);
    return best;
}

}  // namespace cvft
