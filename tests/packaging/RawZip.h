/*
 * crc32 feeds buildZip. buildZip lays out each RawZipEntry as a local header followed by its
 * stored bytes, collects the matching central-directory records, and closes with an
 * end-of-central-directory record. The entry helpers fill in stored bytes, content and a Unix
 * mode, and callers then overwrite fields such as declaredSize, crc or localName to make the
 * headers lie. content decides the CRC and the default uncompressed size, while stored decides the
 * compressed size and the bytes written, so the two can disagree on purpose.
 */
#pragma once

// Builds ZIP archives byte by byte, so tests can make the hostile archives no
// ZIP writer would: repeated names, false sizes, links, damaged checksums.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karvel::testing {

// Table-driven reflected CRC-32 as ZIP uses it: the register starts all ones and is inverted at
// the end, so "123456789" gives the standard check value 0xCBF43926. The table is built once, on
// the first call.
inline std::uint32_t crc32(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

struct RawZipEntry {
    std::string name;
    std::string content;       // the uncompressed bytes (for the CRC)
    std::string stored;        // the bytes as they lie in the archive
    std::uint16_t method = 0;  // 0 stored, 8 Deflate
    // When set, written as the uncompressed size in both headers in place of content.size().
    std::optional<std::uint32_t> declaredSize;
    // When set, written in place of crc32(content), which lets a test damage the checksum.
    std::optional<std::uint32_t> crc;
    // Goes in the high byte of the central header's version-made-by field, which tells readers how
    // to interpret externalAttributes.
    std::uint8_t system = 3;                         // Unix
    // With system 3, the upper 16 bits carry the Unix st_mode.
    std::uint32_t externalAttributes = 0100644u << 16;  // a regular file
    /// The name of the local header, when it differs from the central directory's.
    std::optional<std::string> localName;
};

inline RawZipEntry storedEntry(std::string name, std::string content) {
    RawZipEntry entry;
    entry.name = std::move(name);
    // Copied rather than moved, because the next line moves content away. Method 0 stores the
    // bytes unchanged, so stored and content are equal.
    entry.stored = content;
    entry.content = std::move(content);
    return entry;
}

inline RawZipEntry directoryEntry(std::string name) {
    RawZipEntry entry = storedEntry(std::move(name), "");
    // Mode 040755 marks a Unix directory. 0x10 also sets the MS-DOS directory bit in the low byte,
    // for readers that look only at that.
    entry.externalAttributes = (040755u << 16) | 0x10;
    return entry;
}

inline RawZipEntry linkEntry(std::string name, std::string target) {
    RawZipEntry entry = storedEntry(std::move(name), std::move(target));
    // Mode 0120777 marks a Unix symbolic link. ZIP keeps the link target as the entry's data,
    // which is why the target becomes the content.
    entry.externalAttributes = 0120777u << 16;
    return entry;
}

/// A Deflate entry made of stored blocks: valid Deflate data of any length,
/// no compressor needed.
inline RawZipEntry deflatedEntry(std::string name, std::string content) {
    RawZipEntry entry;
    entry.name = std::move(name);
    entry.method = 8;
    std::size_t offset = 0;
    // Each pass writes one stored block: a byte whose low bit is BFINAL with BTYPE 00, then LEN
    // and its ones' complement NLEN, both little-endian, then the raw bytes. For 70,000 bytes that
    // is a 65,535-byte block with header byte 0 and a 4,465-byte block with header byte 1. Empty
    // content still gets a single final block of five bytes, 01 00 00 FF FF.
    do {
        // 65,535 is the most a stored block's 16-bit LEN can hold.
        std::size_t length = std::min<std::size_t>(65535, content.size() - offset);
        bool last = offset + length == content.size();
        entry.stored += static_cast<char>(last ? 1 : 0);
        entry.stored += static_cast<char>(length & 0xFF);
        entry.stored += static_cast<char>(length >> 8);
        entry.stored += static_cast<char>(~length & 0xFF);
        entry.stored += static_cast<char>((~length >> 8) & 0xFF);
        entry.stored.append(content, offset, length);
        offset += length;
    } while (offset < content.size());
    entry.content = std::move(content);
    return entry;
}

/// Ten bytes of fixed-Huffman Deflate that inflate to 1,000 "a" characters.
inline RawZipEntry thousandFromTen(std::string name) {
    RawZipEntry entry;
    entry.name = std::move(name);
    entry.method = 8;
    entry.stored = std::string("\x4b\x1c\x05\xa3\x60\x14\x0c\x7b\x00\x00", 10);
    // Setting content makes the default CRC and size describe the 1,000 inflated bytes while the
    // compressed size is 10, a ratio of 100 to 1.
    entry.content = std::string(1000, 'a');
    return entry;
}

// Local headers and their data are appended to out, while the central records build up in central
// and follow them. Each central record points back to its local header through the offset taken
// before that header is written.
inline std::string buildZip(const std::vector<RawZipEntry>& entries) {
    std::string out;
    std::string central;
    auto put16 = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, std::uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    // A fixed timestamp makes the same entries always produce identical archive bytes.
    const std::uint32_t dosTime = 0, dosDate = (44u << 9) | (5u << 5) | 6u;
    for (const auto& entry : entries) {
        auto offset = static_cast<std::uint32_t>(out.size());
        std::uint32_t crc = entry.crc ? *entry.crc : crc32(entry.content);
        std::uint32_t size = entry.declaredSize ? *entry.declaredSize
                                                : static_cast<std::uint32_t>(entry.content.size());
        auto compressed = static_cast<std::uint32_t>(entry.stored.size());
        // Writes the fields that both header kinds share. The central form adds version-made-by
        // before them and the comment, disk, attribute and offset fields after them.
        auto header = [&](std::string& s, bool isCentral) {
            put32(s, isCentral ? 0x02014b50u : 0x04034b50u);
            // Version made by: the system goes in the high byte and spec version 2.0 (20) in the
            // low byte.
            if (isCentral) put16(s, (static_cast<std::uint32_t>(entry.system) << 8) | 20);
            put16(s, 20);
            // General-purpose flags are 0, so there is no data descriptor and the CRC and sizes
            // written here are the only ones.
            put16(s, 0);
            put16(s, entry.method);
            put16(s, dosTime);
            put16(s, dosDate);
            put32(s, crc);
            put32(s, compressed);
            put32(s, size);
            // localName changes only the local header, so a test can make the two names for one
            // entry disagree.
            const std::string& name = isCentral || !entry.localName ? entry.name : *entry.localName;
            put16(s, static_cast<std::uint32_t>(name.size()));
            // No extra field follows the name in either header.
            put16(s, 0);
            if (isCentral) {
                // Comment length, disk number start and internal attributes, all zero.
                put16(s, 0);
                put16(s, 0);
                put16(s, 0);
                put32(s, entry.externalAttributes);
                put32(s, offset);
            }
            s += name;
        };
        header(out, false);
        out += entry.stored;
        header(central, true);
    }
    auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    // End of central directory for a single-disk archive: both disk numbers are 0, the entry count
    // appears once for this disk and once in total, then the directory's size and offset, then an
    // empty comment.
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace karvel::testing
