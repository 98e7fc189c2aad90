#pragma once

#include "CommandPalette/FileSearch/FileIndexTypes.h"
#include "CommandPalette/FileSearch/PageAllocator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The index's entries in compact form, one array per field. The lower-cased names sit in one dense table that
// queries stream through; the names as written (only where they differ from the lower-cased form) and the parent
// folders (once per folder) sit in a few large shared blocks of text. Per character class, one bit per entry tells
// whether its name holds the character and whether a word starts with it, so that a query reads a few bits per
// name. A published store is never changed; updates build a new store that shares the old blocks.
class EntryStore {
public:
    // A text in the blocks: the block in the high byte, the offset in the low 24 bits.
    using Ref = std::uint32_t;
    static constexpr int offsetBits = 24;
    static constexpr std::size_t maxBlockBytes = std::size_t(1) << offsetBits;
    static constexpr std::size_t maxBlocks = 255; // block 255 is never used: `sameAsLower` stays free
    static constexpr Ref sameAsLower = ~Ref(0);   // a name that is its own lower-cased form
    using Block = PageVector<char>;

    // Rows of the bit table, for the lower-cased name without extension: `holds(c)` for the character classes it
    // holds, `startsWord(c)` for those that start one of its words, `holdsPair(b)` for the buckets of the pairs of
    // neighbouring characters it holds, `notAscii` for names with other characters (every other row is set).
    static constexpr int notAscii = 64;
    static constexpr int rowCount = 65 + 64;
    static int holds(int characterClass) { return characterClass; }
    static int startsWord(int characterClass) { return 32 + characterClass; }
    static int holdsPair(int bucket) { return 65 + bucket; }

    std::size_t size() const { return m_mod.size(); }
    bool empty() const { return m_mod.empty(); }

    std::string_view parent(std::size_t i) const { return text(m_parent[i]); }
    Ref parentRef(std::size_t i) const { return m_parent[i]; }
    std::string_view name(std::size_t i) const { return m_name[i] == sameAsLower ? lowerName(i) : text(m_name[i]); }
    std::string_view lowerName(std::size_t i) const { return {m_lower.data() + lowerStart(i), lowerLength(i)}; }
    std::string_view nameNoExt(std::size_t i) const; // lower-cased
    std::string_view ext(std::size_t i) const;       // lower-cased
    bool isDir(std::size_t i) const { return (m_lowerEnd[i] & folderBit) != 0; }
    double modDate(std::size_t i) const { return m_mod[i]; }
    std::string path(std::size_t i) const;
    void appendPath(std::size_t i, std::string& out) const;
    QString qPath(std::size_t i) const;
    FileIndexEntry entry(std::size_t i) const;
    std::vector<FileIndexEntry> entries() const;

    // For the query scan: where an entry's lower-cased name starts and ends in `lowerTable()`, the length of its
    // extension with the dot (0 without one), and the bit table.
    std::uint32_t lowerStart(std::size_t i) const { return i == 0 ? 0 : m_lowerEnd[i - 1] & offsetMask; }
    std::uint32_t lowerLength(std::size_t i) const { return (m_lowerEnd[i] & offsetMask) - lowerStart(i); }
    std::uint32_t dottedExtLength(std::size_t i) const {
        const std::uint8_t e = m_extLen[i];
        return e == longExtension ? longDottedExtLength(i) : e == 0 ? 0 : e + 1u;
    }
    // The table holds `lowerTablePadding` bytes after the last name, so that names may be read in 16-byte steps.
    const char* lowerTable() const { return m_lower.data(); }
    static constexpr std::size_t lowerTablePadding = 64;
    std::size_t bitWords() const { return (size() + 63) / 64; }
    const std::uint64_t* bits(int letterClass) const { return m_bits.data() + std::size_t(letterClass) * bitWords(); }

    // Bytes held by the store's arrays and text blocks.
    std::size_t memoryBytes() const;
    std::size_t blockCount() const { return m_blocks.size(); }

    std::string_view text(Ref ref) const;

private:
    std::uint32_t longDottedExtLength(std::size_t i) const;
    friend class EntryStoreBuilder;
    static constexpr std::uint32_t folderBit = 0x80000000u;
    static constexpr std::uint32_t offsetMask = ~folderBit;
    static constexpr std::uint8_t longExtension = 255; // worked out again from the name

    std::vector<std::shared_ptr<const Block>> m_blocks;
    PageVector<Ref> m_parent;
    PageVector<Ref> m_name;
    PageVector<double> m_mod;
    PageVector<std::uint32_t> m_lowerEnd; // where each lower-cased name ends in m_lower; folderBit for folders
    PageVector<std::uint8_t> m_extLen;    // bytes of the lower-cased extension (0: none)
    PageVector<char> m_lower;             // lower-cased names, one after another, then the padding
    PageVector<std::uint64_t> m_bits;     // rowCount rows of bitWords() words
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
    // Takes the blocks of `source` for the records kept from it; called first. A source with many blocks (after
    // many updates) is copied instead, so that its dead text goes and the blocks stay few.
    void shareBlocksOf(const EntryStore& source);
    // Keeps the given records of `source`, the store given to shareBlocksOf.
    void keepFrom(const EntryStore& source, const std::vector<std::uint32_t>& indices);
    // Puts every record of `other` after this builder's, sharing its blocks where the references allow.
    void appendStore(const EntryStore& other);
    // Puts the records of `other` after this builder's, its text copied into this builder's blocks.
    void append(EntryStoreBuilder&& other);
    // The same for the records [begin, end) of a builder that goes on.
    void appendRun(const EntryStoreBuilder& other, std::size_t begin, std::size_t end);
    std::size_t size() const { return m_store->m_mod.size(); }
    void reserve(std::size_t n);
    std::shared_ptr<const EntryStore> finish();

private:
    EntryStore::Ref put(std::string_view text);
    void sealBlock(std::size_t atLeast);
    // One record of `source`: its texts at `shift` blocks up when shared, copied otherwise.
    void appendFrom(const EntryStore& source, std::size_t i, std::uint64_t masks, std::uint64_t pairs, std::optional<std::uint32_t> shift);
    std::uint32_t placeBlocks(const EntryStore& source, bool& shared);

    std::shared_ptr<EntryStore> m_store;
    EntryStore::Block* m_current = nullptr; // the block being filled (the last of the store's blocks)
    // Per record, of its lower-cased name without extension: EntryText::masks and EntryText::pairMask.
    PageVector<std::uint64_t> m_masks, m_pairs;
    std::string m_lastParentText;
    EntryStore::Ref m_lastParent = 0;
    bool m_hasLastParent = false;
    // Parents copied from other stores, by store and reference there.
    std::unordered_map<std::uint64_t, EntryStore::Ref> m_copiedParents;
    std::unordered_map<const EntryStore*, std::uint32_t> m_copiedSources; // a source gone is forgotten
    std::uint32_t m_nextSourceId = 0;
    bool m_sharesSource = false;       // shareBlocksOf took the source's blocks
    std::uint32_t m_sourceShift = 0;
};

namespace EntryText {
// One bit per letter, the other characters folded into six more bits; all bits for text that is not ASCII.
// A query can only match a name whose mask holds every bit of the query's mask.
std::uint32_t characterBit(unsigned char c);
int characterClass(unsigned char c);
std::uint32_t characterMask(std::string_view text);
// The same for the characters that start a word: the first one and each after a character that is not an
// ASCII letter or digit. A clear bit means the character starts no word of the name.
std::uint32_t wordStartMask(std::string_view text);
inline constexpr std::uint32_t nonAsciiMask = ~std::uint32_t(0);
// Both masks in one value: word starts in the high half.
std::uint64_t masks(std::string_view lowerNameNoExt);
// The pairs of neighbouring characters, folded into 64 buckets; all bits for text that is not ASCII. A query can
// only occur as a run in a name whose mask holds the buckets of all its pairs.
int pairBucket(unsigned char first, unsigned char second);
std::uint64_t pairMask(std::string_view lowerNameNoExt);
bool isAscii(std::string_view text);
// Lower-cases UTF-8 text (ASCII fast path).
std::string lower(std::string_view text);
// The same, without allocating for ASCII names that fit `buffer`; otherwise the result lives in `heap`.
std::string_view lower(std::string_view text, char (&buffer)[512], std::string& heap);
// Byte length of the lower-cased extension of a lower-cased file name; 0 when it has none
// (no dot, a leading dot only, or a trailing dot).
std::size_t extensionLength(std::string_view lowerName);
} // namespace EntryText
