// Builders of icon files, icon images and program files for the reader tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace iconbytes {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v, low byte first: 0x1234 becomes 34 12. The buffer grows with zeros
// when it is too short, so writing at its end appends, and a write past the end lengthens the file
// instead of failing.
inline void Put16(Bytes& b, std::size_t at, unsigned v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Does not check the length: the caller must make sure that four bytes lie at the offset. The top
// byte is widened before its shift because directory offsets have bit 31 set, which a signed int
// could not hold.
inline std::uint32_t GetU32Le(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void Add16(Bytes& b, unsigned v) { Put16(b, b.size(), v); }
inline void Add32(Bytes& b, std::uint32_t v) { Put32(b, b.size(), v); }

// An icon image of w x w pixels at 4 bits: colour index (x + y) % 16, with
// the left half of the top row masked out (transparent).
inline Bytes IconImage(int w, int bpp = 4)
{
    Bytes b;
    Add32(b, 40);
    Add32(b, static_cast<std::uint32_t>(w));
    // The stored height counts the colour rows and the mask rows together, so a 32 pixel image
    // says 64.
    Add32(b, static_cast<std::uint32_t>(2 * w));
    Add16(b, 1);
    Add16(b, static_cast<unsigned>(bpp));
    // The rest of the 40-byte header. The zeros include compression (none) and colours used, where
    // 0 means the full table for the depth.
    for (int i = 0; i < 6; ++i)
        Add32(b, 0);
    // 16 entries at 4 bits and 256 at 8 bits; deeper images have no table.
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    for (int i = 0; i < colours; ++i) {
        b.push_back(static_cast<std::uint8_t>(i * 16));  // blue
        b.push_back(static_cast<std::uint8_t>(i * 8));   // green
        b.push_back(static_cast<std::uint8_t>(255 - i)); // red
        b.push_back(0);
    }
    // Rows are padded to whole 4-byte units: 16 pixels at 1 bit need 2 bytes but take (16 + 31) /
    // 32 * 4 = 4.
    const std::size_t row = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    for (int y = w - 1; y >= 0; --y) {  // bottom-up
        Bytes r(row, 0);
        for (int x = 0; x < w; ++x) {
            // The same pattern for each depth: an index up to 8 bits, of which 1-bit images keep
            // the lowest bit, and a blue value at 24 and 32 bits. Within a byte the leftmost pixel
            // takes the highest bits.
            const unsigned v = static_cast<unsigned>((x + y) % 16);
            if (bpp == 4)
                r[x / 2] |= static_cast<std::uint8_t>((x % 2) ? v : v << 4);
            else if (bpp == 8)
                r[x] = static_cast<std::uint8_t>(v);
            else if (bpp == 24 || bpp == 32) {
                r[x * (bpp / 8)] = static_cast<std::uint8_t>(v * 10);
                if (bpp == 32)
                    r[x * 4 + 3] = 0xFF;
            } else if (bpp == 1)
                r[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
        }
        b.insert(b.end(), r.begin(), r.end());
    }
    // The mask has one bit per pixel whatever the colour depth, padded like the colour rows. A set
    // bit means transparent.
    const std::size_t mrow = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    for (int y = w - 1; y >= 0; --y) {
        Bytes r(mrow, 0);
        // Row 0 is the top of the picture and is written last, so the masked pixels sit in the
        // final bytes of the image.
        if (y == 0)
            for (int x = 0; x < w / 2; ++x)
                r[x / 8] |= static_cast<std::uint8_t>(1 << (7 - x % 8));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// An .ICO (type 1) or .CUR (type 2) file of the given images.
inline Bytes IconFile(const std::vector<Bytes>& images, unsigned type = 1)
{
    Bytes b;
    Add16(b, 0);
    Add16(b, type);
    Add16(b, static_cast<unsigned>(images.size()));
    // The first image follows the 6-byte header and the 16-byte entries: with two images it starts
    // at 38. The loop must add sizes in the order in which the images are appended below.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Bytes& img : images) {
        // Byte 4 is the low byte of the width in an image header. Data of another format gives
        // whatever stands there, so a test may have to set the size itself.
        const std::uint32_t w = img.size() >= 8 ? img[4] : 0;
        b.push_back(static_cast<std::uint8_t>(w));
        b.push_back(static_cast<std::uint8_t>(w));
        b.push_back(16);
        b.push_back(0);
        Add16(b, type == 2 ? 3 : 1);  // cursor: hot spot x
        Add16(b, type == 2 ? 5 : 4);  // cursor: hot spot y
        Add32(b, static_cast<std::uint32_t>(img.size()));
        Add32(b, offset);
        offset += static_cast<std::uint32_t>(img.size());
    }
    for (const Bytes& img : images)
        b.insert(b.end(), img.begin(), img.end());
    return b;
}

// An RT_GROUP_ICON resource naming icon ids with the given sizes.
inline Bytes GroupIcon(const std::vector<std::pair<int, std::uint16_t>>& sizeAndId)
{
    Bytes b;
    Add16(b, 0);
    Add16(b, 1);
    Add16(b, static_cast<unsigned>(sizeAndId.size()));
    for (auto [size, id] : sizeAndId) {
        b.push_back(static_cast<std::uint8_t>(size));
        b.push_back(static_cast<std::uint8_t>(size));
        b.push_back(16);
        b.push_back(0);
        Add16(b, 1);
        Add16(b, 4);
        Add32(b, 0);
        // Where a file entry has a 4-byte offset, a group entry has a 2-byte id, so it takes 14
        // bytes instead of 16.
        Add16(b, id);
    }
    return b;
}

// Input of both program builders, which group the list by type and keep its order within a type.
struct Resource {
    unsigned type;  // 3 RT_ICON, 14 RT_GROUP_ICON, others ignored
    unsigned id;
    Bytes data;
};

// A minimal 16-bit (NE) program holding the resources, aligned by 1 << shift.
inline Bytes NeFile(const std::vector<Resource>& res, unsigned shift = 4)
{
    Bytes b(0x40, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The word at 0x3C of the MZ header leads to the new header, here directly behind it.
    Put32(b, 0x3C, 0x40);
    const std::size_t ne = 0x40;
    b.resize(ne + 0x40, 0);
    b[ne] = 'N';
    b[ne + 1] = 'E';
    const std::size_t table = 0x40;  // relative to the NE header
    Put16(b, ne + 0x24, table);
    // group the resources by type, in order of first appearance
    std::vector<unsigned> types;
    for (const auto& r : res)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    std::size_t at = ne + table;
    Put16(b, at, shift);
    at += 2;
    // Data comes after the whole table, so its place is unknown while entries are written. Each
    // entry is remembered by offset, not by pointer, because the buffer moves as it grows.
    std::vector<std::pair<std::size_t, const Resource*>> fixups;
    for (unsigned t : types) {
        unsigned count = 0;
        for (const auto& r : res)
            count += r.type == t;
        // The high bit marks a number; without it the value would be the offset of a name. The ids
        // below are marked the same way.
        Put16(b, at, 0x8000 | t);
        Put16(b, at + 2, count);
        Put32(b, at + 4, 0);
        at += 8;
        for (const auto& r : res) {
            if (r.type != t)
                continue;
            fixups.push_back({at, &r});
            b.resize(at + 12, 0);
            Put16(b, at + 6, 0x8000 | r.id);
            at += 12;
        }
    }
    Put16(b, at, 0);  // end of types
    at += 2;
    Put16(b, ne + 0x26, static_cast<unsigned>(at - ne));  // resident names follow
    b.push_back(0);
    for (auto [entry, r] : fixups) {
        const std::size_t align = std::size_t{1} << shift;
        // Places and lengths are stored in units of 1 << shift, so data must start on such a
        // boundary. With shift 4, a size of 0xD3 is padded to 0xE0 and stored as 0x0E; a length of
        // 20 is rounded up to 2 units.
        b.resize((b.size() + align - 1) / align * align, 0);
        Put16(b, entry, static_cast<unsigned>(b.size() >> shift));
        Put16(b, entry + 2, static_cast<unsigned>((r->data.size() + align - 1) >> shift));
        b.insert(b.end(), r->data.begin(), r->data.end());
    }
    return b;
}

// A minimal PE32 image with one section ".rsrc" holding a three-level
// resource tree of the resources.
inline Bytes PeFile(const std::vector<Resource>& res)
{
    const std::uint32_t sectionRva = 0x1000;
    const std::uint32_t rawOffset = 0x200;
    // resource section: type dir, per type a name dir, per resource a language dir, data entries, data
    std::vector<unsigned> types;
    for (const auto& r : res)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    Bytes s;
    // Appends an empty directory, a 16-byte header and 8 bytes per entry, and returns its offset
    // in the section. The count goes to offset 14, for entries with ids; the count of named
    // entries at 12 stays 0.
    auto dir = [&](unsigned entries) {
        const std::size_t at = s.size();
        s.resize(at + 16 + 8 * entries, 0);
        Put16(s, at + 14, entries);
        return at;
    };
    const std::size_t root = dir(static_cast<unsigned>(types.size()));
    std::vector<std::size_t> dataEntries;
    for (std::size_t t = 0; t < types.size(); ++t) {
        unsigned count = 0;
        for (const auto& r : res)
            count += r.type == types[t];
        const std::size_t names = dir(count);
        Put32(s, root + 16 + 8 * t, types[t]);
        // Bit 31 says that the offset leads to another directory. The language entry below leaves
        // it clear, as it leads to a data entry.
        Put32(s, root + 16 + 8 * t + 4, 0x80000000u | static_cast<std::uint32_t>(names));
        unsigned k = 0;
        for (const auto& r : res) {
            if (r.type != types[t])
                continue;
            const std::size_t lang = dir(1);
            Put32(s, names + 16 + 8 * k, r.id);
            Put32(s, names + 16 + 8 * k + 4, 0x80000000u | static_cast<std::uint32_t>(lang));
            const std::size_t data = s.size();
            s.resize(data + 16, 0);
            Put32(s, lang + 16, 0x409);
            Put32(s, lang + 16 + 4, static_cast<std::uint32_t>(data));
            dataEntries.push_back(data);
            ++k;
        }
    }
    // Must visit the resources in the same order as the loop above, since i pairs each one with
    // its data entry.
    std::size_t i = 0;
    for (unsigned t : types) {
        for (const auto& r : res) {
            if (r.type != t)
                continue;
            const std::size_t at = s.size();
            s.insert(s.end(), r.data.begin(), r.data.end());
            // Directories use offsets within the section, but a data entry holds an address in the
            // loaded image: offset 0x300 is stored as 0x1300.
            Put32(s, dataEntries[i] + 0, sectionRva + static_cast<std::uint32_t>(at));
            Put32(s, dataEntries[i] + 4, static_cast<std::uint32_t>(r.data.size()));
            ++i;
        }
    }
    Bytes b(rawOffset, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x80);
    const std::size_t pe = 0x80;
    b[pe] = 'P';
    b[pe + 1] = 'E';
    Put16(b, pe + 4, 0x14C);
    Put16(b, pe + 6, 1);     // sections
    Put16(b, pe + 20, 224);  // optional header size
    const std::size_t opt = pe + 24;
    Put16(b, opt, 0x10B);
    Put32(b, opt + 92, 16);
    // The resource entry is number 2 of the 8-byte data directories that start at 96.
    Put32(b, opt + 96 + 16, sectionRva);
    Put32(b, opt + 96 + 20, static_cast<std::uint32_t>(s.size()));
    const std::size_t sec = opt + 224;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    std::copy(name, name + 8, b.begin() + static_cast<long>(sec));
    Put32(b, sec + 8, static_cast<std::uint32_t>(s.size()));
    Put32(b, sec + 12, sectionRva);
    Put32(b, sec + 16, static_cast<std::uint32_t>(s.size()));
    Put32(b, sec + 20, rawOffset);
    // The section lands at rawOffset only because the header writes above stay below 0x200 and so
    // never lengthen the buffer.
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// The offset of the resource section in a PeFile (for damaging it).
inline constexpr std::size_t kPeResourceAt = 0x200;

} // namespace iconbytes
