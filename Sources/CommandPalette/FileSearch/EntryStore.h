#pragma once

#include "CommandPalette/FileSearch/FileIndexTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The index's entries in compact form: UTF-8 text in shared immutable blocks, parent folders stored once. The
// lower-cased names sit in one dense table of their own, with a character mask per entry, so that a query streams
// through a few bytes per name instead of chasing each record into the blocks. A published store is never
// changed; updates build a new store that shares the old blocks.
class EntryStore {
public:
    struct Ref {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        bool operator==(const Ref&) const = default;
    };
    struct Record {
        Ref parent;           // [u16 length][bytes]
        Ref name;             // [u16 length][bytes]
        double modDate = 0;
        std::uint16_t extLen = 0; // bytes of the lower-cased extension (0: none)
        bool isDir = false;
    };
    using Block = std::vector<char>;

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    const Record& record(std::size_t i) const { return m_records[i]; }

    std::string_view parent(std::size_t i) const { return text(m_records[i].parent); }
    std::string_view name(std::size_t i) const { return text(m_records[i].name); }
    std::string_view lowerName(std::size_t i) const {
        const std::uint32_t start = i == 0 ? 0 : m_lowerEnd[i - 1] & offsetBits;
        return {m_lower.data() + start, (m_lowerEnd[i] & offsetBits) - start};
    }
    // The same without the record: folders are marked in the table, a file's extension follows its last dot.
    bool isDir(std::size_t i) const { return (m_lowerEnd[i] & folderBit) != 0; }
    std::string_view lowerNameNoExt(std::size_t i, std::string_view lower) const;
    // The characters of the lower-cased name without extension: all of them (EntryText::characterMask) in the
    // low half, those that start a word (EntryText::wordStartMask) in the high half.
    std::uint64_t letters(std::size_t i) const { return m_letters[i]; }
    std::string_view nameNoExt(std::size_t i) const; // lower-cased
    std::string_view ext(std::size_t i) const;       // lower-cased
    std::string path(std::size_t i) const;
    void appendPath(std::size_t i, std::string& out) const;
    QString qPath(std::size_t i) const;
    FileIndexEntry entry(std::size_t i) const;
    std::vector<FileIndexEntry> entries() const;

    // Bytes held by records and text blocks (what the store costs in memory).
    std::size_t memoryBytes() const;
    // The same entries in new allocations of just the size they need, made by the calling thread: a walk's store
    // lies scattered among its workers' freed scratch, which can be given back whole once the original goes.
    std::shared_ptr<const EntryStore> compactCopy() const;

    std::string_view text(Ref ref) const;

private:
    friend class EntryStoreBuilder;
    std::vector<std::shared_ptr<const Block>> m_blocks;
    std::vector<Record> m_records;
    std::vector<char> m_lower;               // lower-cased names, one after another
    static constexpr std::uint32_t folderBit = 0x80000000u;
    static constexpr std::uint32_t offsetBits = ~folderBit;
    std::vector<std::uint32_t> m_lowerEnd;   // where each entry's lower-cased name ends in m_lower; folderBit
    std::vector<std::uint64_t> m_letters;
};

// Appends entries to a new store; `finish` hands it over.
class EntryStoreBuilder {
public:
    EntryStoreBuilder();
    // A parent folder stored once; the returned reference is used for all its children.
    EntryStore::Ref putParent(std::string_view folderPath);
    void add(EntryStore::Ref parent, std::string_view name, double modDate, bool isDir);
    // Splits the path at its last "/".
    void addPath(std::string_view path, double modDate, bool isDir);
    void addEntry(const FileIndexEntry& entry);
    // Keeps the given records of `source` (which outlives nothing: its blocks are shared).
    void keepFrom(const EntryStore& source, const std::vector<std::uint32_t>& indices);
    void shareBlocksOf(const EntryStore& source);
    void appendRecord(const EntryStore& source, std::size_t i);
    // Puts every record of `other` after this builder's, sharing its blocks.
    void appendStore(const EntryStore& other);
    // Moves the records and blocks of `other` after this builder's.
    void append(EntryStoreBuilder&& other);
    std::size_t size() const { return m_store->m_records.size(); }
    void reserve(std::size_t n);
    std::shared_ptr<const EntryStore> finish();

private:
    EntryStore::Ref put(std::string_view text);
    void pushLower(std::string_view lower, std::uint64_t letters, bool isDir);
    // Appends every record of `other` (its blocks already placed at `shift`) with its names.
    void appendAll(const EntryStore& other, std::uint32_t shift);
    void sealBlock();

    std::shared_ptr<EntryStore> m_store;
    std::shared_ptr<EntryStore::Block> m_current; // the block being filled (last of the store's blocks)
    std::uint32_t m_sharedBlocks = 0; // leading blocks taken over from another store
    std::string m_lastParentText;
    EntryStore::Ref m_lastParent;
    bool m_hasLastParent = false;
};

namespace EntryText {
// One bit per letter, the other characters folded into six more bits; all bits for text that is not ASCII.
// A query can only match a name whose mask holds every bit of the query's mask.
std::uint32_t characterBit(unsigned char c);
std::uint32_t characterMask(std::string_view text);
// The same for the characters that start a word: the first one and each after a character that is not an
// ASCII letter or digit. A clear bit means the character starts no word of the name.
std::uint32_t wordStartMask(std::string_view text);
inline constexpr std::uint32_t nonAsciiMask = ~std::uint32_t(0);
// Both masks in one value, as the store keeps them.
std::uint64_t masks(std::string_view lowerNameNoExt);
// Lower-cases UTF-8 text (ASCII fast path).
std::string lower(std::string_view text);
// The same, without allocating for ASCII names that fit `buffer`; otherwise the result lives in `heap`.
std::string_view lower(std::string_view text, char (&buffer)[512], std::string& heap);
// Byte length of the lower-cased extension of a lower-cased file name; 0 when it has none
// (no dot, a leading dot only, or a trailing dot).
std::uint16_t extensionLength(std::string_view lowerName);
} // namespace EntryText
