#include "CommandPalette/FileSearch/EntryStore.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {
// A block starts small and grows up to `maxBlockBytes`: a walk gathers many short runs of entries, one builder
// each, before they are joined.
constexpr std::size_t firstBlockSize = 1 << 14;

// Texts in the blocks: the length as LEB128, then the bytes.
std::size_t lengthBytes(std::size_t n) {
    std::size_t k = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++k;
    }
    return k;
}

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
} // namespace

// --- EntryText ------------------------------------------------------------------------------------------------------

std::string_view EntryText::lower(std::string_view text, char (&buffer)[512], std::string& heap) {
    bool ascii = text.size() <= sizeof buffer;
    for (std::size_t i = 0; ascii && i < text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        if (u >= 0x80) ascii = false;
        buffer[i] = (u >= 'A' && u <= 'Z') ? char(u + 32) : char(u);
    }
    if (ascii) return std::string_view(buffer, text.size());
    heap = lower(text);
    return heap;
}

std::string EntryText::lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
        if (u >= 'A' && u <= 'Z') c = char(u + 32);
    }
    return out;
}

int EntryText::characterClass(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' : 26 + c % 6; }

std::uint32_t EntryText::characterBit(unsigned char c) { return std::uint32_t(1) << characterClass(c); }

std::uint32_t EntryText::characterMask(std::string_view text) {
    std::uint32_t mask = 0;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) return nonAsciiMask;
        mask |= characterBit(u);
    }
    return mask;
}

std::uint32_t EntryText::wordStartMask(std::string_view text) {
    std::uint32_t mask = 0;
    bool afterWordCharacter = false;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) return nonAsciiMask;
        if (!afterWordCharacter) mask |= characterBit(u);
        afterWordCharacter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    }
    return mask;
}

std::uint64_t EntryText::masks(std::string_view lowerNameNoExt) {
    return (std::uint64_t(wordStartMask(lowerNameNoExt)) << 32) | characterMask(lowerNameNoExt);
}

int EntryText::pairBucket(unsigned char first, unsigned char second) {
    const std::uint32_t pair = std::uint32_t(characterClass(first) * 32 + characterClass(second));
    return int((pair * 2654435761u) >> 26);
}

std::uint64_t EntryText::pairMask(std::string_view text) {
    std::uint64_t mask = 0;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const unsigned char u = static_cast<unsigned char>(text[j]);
        if (u >= 0x80) return ~std::uint64_t(0);
        if (j + 1 < text.size()) mask |= std::uint64_t(1) << pairBucket(u, static_cast<unsigned char>(text[j + 1]));
    }
    return mask;
}

bool EntryText::isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t EntryText::extensionLength(std::string_view lowerName) {
    const std::size_t dot = lowerName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == lowerName.size()) return 0;
    return lowerName.size() - dot - 1;
}

// --- EntryStore -----------------------------------------------------------------------------------------------------

std::string_view EntryStore::text(Ref ref) const {
    const Block& block = *m_blocks[ref >> offsetBits];
    const char* p = block.data() + (ref & (maxBlockBytes - 1));
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        n |= std::size_t(b & 0x7F) << shift;
        if (b < 0x80) break;
    }
    return {p, n};
}

std::uint32_t EntryStore::longDottedExtLength(std::size_t i) const {
    return std::uint32_t(EntryText::extensionLength(lowerName(i)) + 1);
}

std::string_view EntryStore::nameNoExt(std::size_t i) const {
    const std::string_view lower = lowerName(i);
    return lower.substr(0, lower.size() - dottedExtLength(i));
}

std::string_view EntryStore::ext(std::size_t i) const {
    const std::string_view lower = lowerName(i);
    const std::uint32_t dotted = dottedExtLength(i);
    return dotted == 0 ? std::string_view() : lower.substr(lower.size() - dotted + 1);
}

void EntryStore::appendPath(std::size_t i, std::string& out) const {
    const std::string_view p = parent(i);
    out.append(p);
    if (p.empty() || p.back() != '/') out.push_back('/');
    out.append(name(i));
}

std::string EntryStore::path(std::size_t i) const {
    std::string out;
    appendPath(i, out);
    return out;
}

QString EntryStore::qPath(std::size_t i) const { return q(path(i)); }

FileIndexEntry EntryStore::entry(std::size_t i) const {
    return FileIndexEntry{qPath(i), q(name(i)), q(nameNoExt(i)), q(ext(i)), m_mod[i], isDir(i)};
}

std::vector<FileIndexEntry> EntryStore::entries() const {
    std::vector<FileIndexEntry> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(entry(i));
    return out;
}

std::size_t EntryStore::memoryBytes() const {
    std::size_t bytes = m_blocks.capacity() * sizeof(m_blocks[0]) + m_parent.capacity() * sizeof(Ref) +
                        m_name.capacity() * sizeof(Ref) + m_mod.capacity() * sizeof(double) +
                        m_lowerEnd.capacity() * sizeof(std::uint32_t) + m_extLen.capacity() + m_lower.capacity() +
                        m_bits.capacity() * sizeof(std::uint64_t);
    for (const auto& b : m_blocks) bytes += b->capacity() + sizeof(Block);
    return bytes;
}

// --- EntryStoreBuilder ----------------------------------------------------------------------------------------------

EntryStoreBuilder::EntryStoreBuilder() : m_store(std::make_shared<EntryStore>()) {}

void EntryStoreBuilder::sealBlock(std::size_t atLeast) {
    if (m_current) m_current->shrink_to_fit();
    if (m_store->m_blocks.size() >= EntryStore::maxBlocks) throw std::length_error("file index text exceeds its blocks");
    auto block = std::make_shared<EntryStore::Block>();
    block->reserve(std::max(firstBlockSize, atLeast));
    m_current = block.get();
    m_store->m_blocks.push_back(std::move(block));
}

EntryStore::Ref EntryStoreBuilder::put(std::string_view text) {
    const std::size_t need = lengthBytes(text.size()) + text.size();
    if (m_current && m_current->size() + need > m_current->capacity() && m_current->capacity() < EntryStore::maxBlockBytes &&
        m_current->size() + need <= EntryStore::maxBlockBytes)
        m_current->reserve(std::max(std::min(EntryStore::maxBlockBytes, 2 * m_current->capacity()), m_current->size() + need));
    // A text starts below the offset limit; only a text longer than a whole block runs past it, alone in its own.
    if (!m_current || m_current->size() + need > m_current->capacity()) sealBlock(need);
    EntryStore::Block& block = *m_current;
    const EntryStore::Ref ref = EntryStore::Ref((m_store->m_blocks.size() - 1) << EntryStore::offsetBits) | EntryStore::Ref(block.size());
    for (std::size_t n = text.size();; n >>= 7) {
        block.push_back(char(n >= 0x80 ? (n & 0x7F) | 0x80 : n));
        if (n < 0x80) break;
    }
    block.insert(block.end(), text.begin(), text.end());
    if (block.size() >= EntryStore::maxBlockBytes) m_current = nullptr; // full: the next text starts a new block
    return ref;
}

void EntryStoreBuilder::reserve(std::size_t n) {
    EntryStore& s = *m_store;
    s.m_parent.reserve(n);
    s.m_name.reserve(n);
    s.m_mod.reserve(n);
    s.m_lowerEnd.reserve(n);
    s.m_extLen.reserve(n);
    m_masks.reserve(n);
    m_pairs.reserve(n);
}

EntryStore::Ref EntryStoreBuilder::putParent(std::string_view folderPath) {
    if (m_hasLastParent && folderPath == m_lastParentText) return m_lastParent;
    m_lastParent = put(folderPath);
    m_lastParentText.assign(folderPath);
    m_hasLastParent = true;
    return m_lastParent;
}

void EntryStoreBuilder::add(EntryStore::Ref parent, std::string_view name, double modDate, bool isDir) {
    char buffer[512];
    std::string heap;
    const std::string_view lower = EntryText::lower(name, buffer, heap);
    EntryStore& s = *m_store;
    const std::size_t ext = isDir ? 0 : EntryText::extensionLength(lower);
    s.m_parent.push_back(parent);
    s.m_name.push_back(lower == name ? EntryStore::sameAsLower : put(name));
    s.m_mod.push_back(modDate);
    s.m_lower.insert(s.m_lower.end(), lower.begin(), lower.end());
    s.m_lowerEnd.push_back(std::uint32_t(s.m_lower.size()) | (isDir ? EntryStore::folderBit : 0));
    s.m_extLen.push_back(std::uint8_t(std::min<std::size_t>(ext, EntryStore::longExtension)));
    const std::string_view noExt = ext == 0 ? lower : lower.substr(0, lower.size() - ext - 1);
    m_masks.push_back(EntryText::masks(noExt));
    m_pairs.push_back(EntryText::pairMask(noExt));
}

void EntryStoreBuilder::addPath(std::string_view path, double modDate, bool isDir) {
    const std::size_t slash = path.rfind('/');
    const std::string_view parent = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    add(putParent(parent), name, modDate, isDir);
}

void EntryStoreBuilder::addEntry(const FileIndexEntry& entry) {
    const QByteArray path = entry.path.toUtf8();
    addPath(std::string_view(path.constData(), std::size_t(path.size())), entry.modDate, entry.isDir);
}

std::uint32_t EntryStoreBuilder::placeBlocks(const EntryStore& source, bool& shared) {
    // Shared blocks go after this builder's own; new text then starts a block of its own after them.
    std::vector<std::shared_ptr<const EntryStore::Block>>& blocks = m_store->m_blocks;
    shared = blocks.size() + source.m_blocks.size() < EntryStore::maxBlocks;
    if (!shared) return 0;
    const std::uint32_t shift = std::uint32_t(blocks.size());
    blocks.insert(blocks.end(), source.m_blocks.begin(), source.m_blocks.end());
    m_current = nullptr;
    m_hasLastParent = false;
    return shift;
}

void EntryStoreBuilder::shareBlocksOf(const EntryStore& source) {
    // Each update adds a block; past this many the kept text is copied once into a few large ones.
    constexpr std::size_t copyAbove = 128;
    m_sharesSource = false;
    if (source.m_blocks.size() <= copyAbove) m_sourceShift = placeBlocks(source, m_sharesSource);
}

void EntryStoreBuilder::appendFrom(const EntryStore& source, std::size_t i, std::uint64_t masks, std::uint64_t pairs,
                                   std::optional<std::uint32_t> shift) {
    EntryStore& s = *m_store;
    const EntryStore::Ref parent = source.m_parent[i], name = source.m_name[i];
    if (shift) {
        const EntryStore::Ref up = *shift << EntryStore::offsetBits;
        s.m_parent.push_back(parent + up);
        s.m_name.push_back(name == EntryStore::sameAsLower ? name : name + up);
    } else {
        // A folder's items come in runs, between those of its subfolders: its text is copied once.
        const auto [known, isNew] = m_copiedSources.try_emplace(&source, m_nextSourceId);
        if (isNew) ++m_nextSourceId;
        const std::uint32_t sourceId = known->second;
        const auto [at, fresh] = m_copiedParents.try_emplace((std::uint64_t(sourceId) << 32) | parent, 0);
        if (fresh) at->second = put(source.text(parent));
        s.m_parent.push_back(at->second);
        s.m_name.push_back(name == EntryStore::sameAsLower ? name : put(source.text(name)));
    }
    s.m_mod.push_back(source.m_mod[i]);
    const std::string_view lower = source.lowerName(i);
    s.m_lower.insert(s.m_lower.end(), lower.begin(), lower.end());
    s.m_lowerEnd.push_back(std::uint32_t(s.m_lower.size()) | (source.m_lowerEnd[i] & EntryStore::folderBit));
    s.m_extLen.push_back(source.m_extLen[i]);
    m_masks.push_back(masks);
    m_pairs.push_back(pairs);
}

void EntryStoreBuilder::keepFrom(const EntryStore& source, const std::vector<std::uint32_t>& indices) {
    reserve(size() + indices.size());
    const std::optional<std::uint32_t> shift = m_sharesSource ? std::optional(m_sourceShift) : std::nullopt;
    for (std::uint32_t i : indices) {
        const std::string_view noExt = source.nameNoExt(i);
        appendFrom(source, i, EntryText::masks(noExt), EntryText::pairMask(noExt), shift);
    }
}

void EntryStoreBuilder::appendStore(const EntryStore& other) {
    bool shared = false;
    const std::uint32_t shift = placeBlocks(other, shared);
    const std::optional<std::uint32_t> s = shared ? std::optional(shift) : std::nullopt;
    for (std::size_t i = 0; i < other.size(); ++i) {
        const std::string_view noExt = other.nameNoExt(i);
        appendFrom(other, i, EntryText::masks(noExt), EntryText::pairMask(noExt), s);
    }
}

void EntryStoreBuilder::appendRun(const EntryStoreBuilder& other, std::size_t begin, std::size_t end) {
    // No exact reserve here: a walk appends thousands of short runs, and growing to the exact size each time
    // would copy everything gathered so far again and again.
    for (std::size_t i = begin; i < end; ++i) appendFrom(*other.m_store, i, other.m_masks[i], other.m_pairs[i], std::nullopt);
}

void EntryStoreBuilder::append(EntryStoreBuilder&& other) {
    appendRun(other, 0, other.size());
    m_copiedSources.erase(other.m_store.get());
    other = EntryStoreBuilder();
}

std::shared_ptr<const EntryStore> EntryStoreBuilder::finish() {
    if (m_current) m_current->shrink_to_fit();
    m_current = nullptr;
    EntryStore& s = *m_store;
    s.m_parent.shrink_to_fit();
    s.m_name.shrink_to_fit();
    s.m_mod.shrink_to_fit();
    s.m_lowerEnd.shrink_to_fit();
    s.m_extLen.shrink_to_fit();
    s.m_lower.resize(s.m_lower.size() + EntryStore::lowerTablePadding, '\0');
    s.m_lower.shrink_to_fit();
    // The bit table: one row per letter class.
    const std::size_t words = s.bitWords();
    s.m_bits.assign(std::size_t(EntryStore::rowCount) * words, 0);
    auto set = [&](std::uint64_t m, int firstRow, std::size_t i) {
        for (; m; m &= m - 1) s.m_bits[std::size_t(firstRow + std::countr_zero(m)) * words + i / 64] |= std::uint64_t(1) << (i % 64);
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint64_t m = m_masks[i];
        if (m == ~std::uint64_t(0) && !EntryText::isAscii(s.nameNoExt(i))) set(1, EntryStore::notAscii, i);
        set(m, 0, i);
        set(m_pairs[i], EntryStore::holdsPair(0), i);
    }
    m_masks = {};
    m_pairs = {};
    m_copiedParents = {};
    m_copiedSources = {};
    auto done = std::move(m_store);
    *this = EntryStoreBuilder();
    return done;
}
