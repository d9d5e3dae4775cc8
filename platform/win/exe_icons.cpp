/*
 * Finds the icon resources in a Windows executable held in memory and decodes one of them.
 * ReadExeIconResources follows the MZ header to a PE or NE header and collects icon groups and
 * single icon images as byte ranges. DecodeExeIcon then takes a group by position, ranks its
 * entries for the wanted size and looks up the images by id. A broken header or table gives
 * nullopt, while a readable file without icons gives an empty result.
 */
#include "platform/win/exe_icons.h"

#include "platform/win/le_bytes.h"

#include <algorithm>
#include <set>

namespace pdwin {

namespace {

constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
// Directory entries read in one file at most; legitimate files stay far below.
constexpr std::uint64_t kEntryBudget = 1u << 16;
// The Windows loader accepts no more sections than this.
constexpr unsigned kMaxSections = 96;

// ---- PE

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

// Serves one Read call: sections, visited directories and the budget build up in the members and
// are not reset.
class PeReader {
public:
    explicit PeReader(ByteSpan file) : file_(file) {}

    std::optional<ExeIconResources> Read(std::uint32_t peOffset)
    {
        // Offsets count from the four byte signature: the section count is at 6, the size of the
        // optional header at 20, and the optional header itself starts at 24.
        const auto sections = ReadU16(file_, std::uint64_t{peOffset} + 6);
        const auto optSize = ReadU16(file_, std::uint64_t{peOffset} + 20);
        if (!sections || !optSize || *sections > kMaxSections)
            return std::nullopt;
        const std::uint64_t opt = std::uint64_t{peOffset} + 24;
        const auto magic = ReadU16(file_, opt);
        if (!magic || (*magic != 0x10B && *magic != 0x20B))
            return std::nullopt;
        // The directory count lies 16 bytes further on in the 64-bit format (0x20B) because some
        // of the fields before it are wider.
        const std::uint64_t countAt = opt + (*magic == 0x10B ? 92 : 108);
        const std::uint64_t dirsAt = countAt + 4;
        const auto dirCount = ReadU32(file_, countAt);
        // The optional header must have room for three directories of 8 bytes, as the resource
        // directory is the third, at dirsAt + 16.
        if (!dirCount || dirsAt + 8 * 3 > opt + *optSize)
            return std::nullopt;
        ExeIconResources out;
        out.format = ExeFormat::Pe;
        // No resource directory is a valid file without icons, not an error.
        if (*dirCount < 3)
            return out;
        const auto resRva = ReadU32(file_, dirsAt + 16);
        const auto resSize = ReadU32(file_, dirsAt + 20);
        if (!resRva || !resSize)
            return std::nullopt;
        if (*resRva == 0 || *resSize == 0)
            return out;

        // The section table follows the optional header, with 40 bytes for each section.
        const std::uint64_t table = opt + *optSize;
        for (unsigned i = 0; i < *sections; ++i) {
            const std::uint64_t at = table + 40 * std::uint64_t{i};
            const auto va = ReadU32(file_, at + 12);
            const auto rawSize = ReadU32(file_, at + 16);
            const auto rawOffset = ReadU32(file_, at + 20);
            if (!va || !rawSize || !rawOffset)
                return std::nullopt;
            sections_.push_back({*va, *rawSize, *rawOffset});
        }
        // Map searches sections_, so this has to come after the loop above.
        const auto res = Map(*resRva, *resSize);
        if (!res)
            return std::nullopt;
        res_ = *res;
        if (!Walk(0, 1, 0, out))
            return std::nullopt;
        return out;
    }

private:
    // The file bytes of [rva, rva + size), which must lie in one section's
    // raw data and in the file.
    std::optional<ByteSpan> Map(std::uint32_t rva, std::uint32_t size) const
    {
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress)
                continue;
            // Turns an address in memory into a file position. With virtualAddress 0x4000 and
            // rawOffset 0x1800, rva 0x4120 is 0x120 into the section and lands at 0x1920 in the
            // file.
            const std::uint64_t into = std::uint64_t{rva} - s.virtualAddress;
            if (!RangeFits(s.rawSize, into, size))
                continue;
            return Slice(file_, std::uint64_t{s.rawOffset} + into, size);
        }
        return std::nullopt;
    }

    // Reads the directory at offset (relative to the resource section) of
    // the given level: 1 types, 2 names, 3 languages. type is the type id
    // found on level 1.
    bool Walk(std::uint32_t offset, int level, std::uint32_t type, ExeIconResources& out, std::uint16_t id = 0)
    {
        if (!visited_.insert(offset).second)
            return true;  // a directory shared or pointing back: read once
        const auto named = ReadU16(res_, std::uint64_t{offset} + 12);
        const auto ids = ReadU16(res_, std::uint64_t{offset} + 14);
        if (!named || !ids)
            return false;
        // Named entries and id entries stand in one array of 8 byte records, so one loop covers
        // both.
        const std::uint64_t count = std::uint64_t{*named} + *ids;
        if (!RangeFits(res_.size(), std::uint64_t{offset} + 16, count * 8))
            return false;
        // Counted over all directories of the file, which bounds the total work and not just that
        // of one directory.
        budget_ += count;
        if (budget_ > kEntryBudget)
            return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = std::uint64_t{offset} + 16 + 8 * i;
            // GetU32 needs no check of its own: the RangeFits call above covers the whole array.
            const std::uint32_t name = GetU32(&res_[at]);
            const std::uint32_t target = GetU32(&res_[at + 4]);
            // The top bit of the first word marks a name instead of an id, that of the second a
            // subdirectory instead of a data entry.
            const bool isName = (name & 0x80000000u) != 0;
            if (isName && !NameFits(name & 0x7FFFFFFFu))
                continue;
            const bool isDir = (target & 0x80000000u) != 0;
            const std::uint32_t next = target & 0x7FFFFFFFu;
            if (level == 1) {
                // Icons and icon groups are known by number, so named types and all other ids are
                // passed over.
                if (isName || !isDir || (name != kRtIcon && name != kRtGroupIcon))
                    continue;
                if (!Walk(next, 2, name, out))
                    return false;
            } else if (level == 2) {
                if (!isDir)
                    continue;
                // The id found on this level becomes the icon's id, by which DecodeExeIcon looks
                // it up. A named resource has no number and passes 0.
                if (!Walk(next, 3, type, out, isName ? 0 : static_cast<std::uint16_t>(name)))
                    return false;
            } else {
                if (isDir)
                    continue;  // a fourth level does not exist
                const auto data = DataEntry(next);
                // An unreadable entry is skipped, leaving the next language its chance.
                if (!data)
                    continue;
                if (type == kRtGroupIcon)
                    out.groups.push_back(*data);
                else
                    out.icons.push_back({id, *data});
                break;  // the first language serves
            }
        }
        return true;
    }

    // A name is a 16-bit length followed by that many two byte characters.
    bool NameFits(std::uint32_t at) const
    {
        const auto length = ReadU16(res_, at);
        return length && RangeFits(res_.size(), std::uint64_t{at} + 2, std::uint64_t{*length} * 2);
    }

    std::optional<ByteSpan> DataEntry(std::uint32_t at) const
    {
        // The data is given by its address in the loaded image, not by an offset into the resource
        // section, so it goes through Map again.
        const auto rva = ReadU32(res_, at);
        const auto size = ReadU32(res_, std::uint64_t{at} + 4);
        if (!rva || !size)
            return std::nullopt;
        return Map(*rva, *size);
    }

    ByteSpan file_;
    // The resource section's bytes; all directory offsets count from its start.
    ByteSpan res_;
    std::vector<Section> sections_;
    std::set<std::uint32_t> visited_;
    std::uint64_t budget_ = 0;
};

// ---- NE

std::optional<ExeIconResources> ReadNe(ByteSpan file, std::uint32_t neOffset)
{
    // Both fields hold offsets from the NE header: the resource table and the resident name table
    // that follows it. Equal offsets leave no room for a resource table.
    const auto tableRel = ReadU16(file, std::uint64_t{neOffset} + 0x24);
    const auto namesRel = ReadU16(file, std::uint64_t{neOffset} + 0x26);
    if (!tableRel || !namesRel)
        return std::nullopt;
    ExeIconResources out;
    out.format = ExeFormat::Ne;
    if (*tableRel == *namesRel)
        return out;  // no resource table
    std::uint64_t at = std::uint64_t{neOffset} + *tableRel;
    // Offsets and lengths are stored in units of 1 << shift: with a shift of 9, a stored offset of
    // 0x12 means 0x2400.
    const auto shift = ReadU16(file, at);
    if (!shift || *shift > 16)
        return std::nullopt;
    at += 2;
    std::uint64_t budget = 0;
    for (;;) {
        const auto type = ReadU16(file, at);
        if (!type)
            return std::nullopt;
        if (*type == 0)
            break;
        // Each type block has an 8 byte header and then 12 bytes for each resource.
        const auto count = ReadU16(file, at + 2);
        if (!count || !RangeFits(file.size(), at + 8, std::uint64_t{*count} * 12))
            return std::nullopt;
        // The extra one charges for the block itself, so a long run of empty blocks also uses up
        // the budget.
        budget += *count + 1;
        if (budget > kEntryBudget)
            return std::nullopt;
        const std::uint64_t first = at + 8;
        // Moves on to the next block before the type is tested, so the continue below cannot stall
        // the loop.
        at = first + std::uint64_t{*count} * 12;
        // The top bit marks a numeric type; without it the value refers to a name.
        if (*type != (0x8000 | kRtIcon) && *type != (0x8000 | kRtGroupIcon))
            continue;
        for (unsigned i = 0; i < *count; ++i) {
            const std::uint64_t e = first + 12 * std::uint64_t{i};
            const std::uint64_t offset = std::uint64_t{GetU16(&file[e])} << *shift;
            std::uint64_t length = std::uint64_t{GetU16(&file[e + 2])} << *shift;
            const std::uint16_t id = GetU16(&file[e + 6]);
            if (offset == 0 || offset >= file.size())
                continue;
            // Lengths are rounded up to the alignment; the last resource
            // may end with the file.
            length = std::min<std::uint64_t>(length, file.size() - offset);
            const ByteSpan data = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
            // Groups are found by position and need no id. An icon must have a numeric one, marked
            // by the top bit, because the group refers to it by number: 0x8003 is stored as 3.
            if (*type == (0x8000 | kRtGroupIcon))
                out.groups.push_back(data);
            else if (id & 0x8000)
                out.icons.push_back({static_cast<std::uint16_t>(id & 0x7FFF), data});
        }
    }
    return out;
}

} // namespace

std::optional<ExeIconResources> ReadExeIconResources(ByteSpan file)
{
    const auto mz = ReadU16(file, 0);
    // The MZ header keeps the position of the newer header at 0x3C.
    const auto next = ReadU32(file, 0x3C);
    if (!mz || *mz != 0x5A4D || !next)
        return std::nullopt;
    const auto sig = ReadU16(file, *next);
    if (!sig)
        return std::nullopt;
    if (*sig == 0x4550) {  // "PE"
        // The PE signature has four bytes, the last two of them zero.
        const auto zero = ReadU16(file, std::uint64_t{*next} + 2);
        if (!zero || *zero != 0)
            return std::nullopt;
        return PeReader(file).Read(*next);
    }
    if (*sig == 0x454E)  // "NE"
        return ReadNe(file, *next);
    return std::nullopt;
}

// index counts groups in the order they were read and is not a resource id.
std::optional<DecodedImage> DecodeExeIcon(const ExeIconResources& res, std::size_t index, int wantWidth,
                                          int wantHeight)
{
    if (index >= res.groups.size())
        return std::nullopt;
    const auto dir = ParseIconGroup(res.groups[index]);
    if (!dir || dir->kind != IconKind::Icon)
        return std::nullopt;
    // Tries the entries in ranked order. One whose image is missing or cannot be decoded gives way
    // to the next, so nullopt comes only after all have failed.
    for (const std::size_t i : RankIconEntries(*dir, wantWidth, wantHeight)) {
        const auto icon = std::find_if(res.icons.begin(), res.icons.end(),
                                       [&](const ExeIconResources::Icon& r) { return r.id == dir->entries[i].resourceId; });
        if (icon == res.icons.end())
            continue;
        if (auto img = DecodeIconImage(icon->data))
            return img;
    }
    return std::nullopt;
}

} // namespace pdwin
