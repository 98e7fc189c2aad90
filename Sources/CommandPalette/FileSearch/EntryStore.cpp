#include "CommandPalette/FileSearch/EntryStore.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t blockSize = 1 << 20;
// A block starts small and grows up to `blockSize`: a walk gathers many short runs of entries, one builder each.
constexpr std::size_t firstBlockSize = 1 << 14;

std::uint16_t readLength(const char* p) {
    std::uint16_t n;
    std::memcpy(&n, p, sizeof n);
    return n;
}
} // namespace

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

std::uint32_t EntryText::characterBit(unsigned char c) {
    if (c >= 'a' && c <= 'z') return std::uint32_t(1) << (c - 'a');
    return std::uint32_t(1) << (26 + c % 6);
}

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

std::uint16_t EntryText::extensionLength(std::string_view lowerName) {
    const std::size_t dot = lowerName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == lowerName.size()) return 0;
    return std::uint16_t(lowerName.size() - dot - 1);
}

// --- EntryStore ---------------------------------------------------------------------------------------------------

std::string_view EntryStore::text(Ref ref) const {
    const char* p = m_blocks[ref.block]->data() + ref.offset;
    return {p + 2, readLength(p)};
}

std::string_view EntryStore::lowerNameNoExt(std::size_t i, std::string_view lower) const {
    if (isDir(i)) return lower;
    const std::uint16_t e = EntryText::extensionLength(lower);
    return e == 0 ? lower : lower.substr(0, lower.size() - e - 1);
}

std::string_view EntryStore::nameNoExt(std::size_t i) const {
    const std::string_view lower = lowerName(i);
    const std::uint16_t e = m_records[i].extLen;
    return e == 0 ? lower : lower.substr(0, lower.size() - e - 1);
}

std::string_view EntryStore::ext(std::size_t i) const {
    const std::string_view lower = lowerName(i);
    const std::uint16_t e = m_records[i].extLen;
    return lower.substr(lower.size() - e);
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

QString EntryStore::qPath(std::size_t i) const {
    const std::string p = path(i);
    return QString::fromUtf8(p.data(), qsizetype(p.size()));
}

static QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

FileIndexEntry EntryStore::entry(std::size_t i) const {
    return FileIndexEntry{qPath(i), q(name(i)), q(nameNoExt(i)), q(ext(i)), m_records[i].modDate, m_records[i].isDir};
}

std::vector<FileIndexEntry> EntryStore::entries() const {
    std::vector<FileIndexEntry> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(entry(i));
    return out;
}

std::size_t EntryStore::memoryBytes() const {
    std::size_t bytes = m_records.capacity() * sizeof(Record) + m_blocks.capacity() * sizeof(m_blocks[0]) +
                        m_lower.capacity() + m_lowerEnd.capacity() * sizeof(std::uint32_t) +
                        m_letters.capacity() * sizeof(std::uint64_t);
    for (const auto& b : m_blocks) bytes += b->capacity() + sizeof(Block);
    return bytes;
}

std::shared_ptr<const EntryStore> EntryStore::compactCopy() const {
    auto copy = std::make_shared<EntryStore>();
    copy->m_blocks.reserve(m_blocks.size());
    for (const auto& block : m_blocks) copy->m_blocks.push_back(std::make_shared<const Block>(*block));
    copy->m_records = m_records; // a copied vector holds just its elements
    copy->m_lower = m_lower;
    copy->m_lowerEnd = m_lowerEnd;
    copy->m_letters = m_letters;
    return copy;
}

// --- EntryStoreBuilder ------------------------------------------------------------------------------------------------

EntryStoreBuilder::EntryStoreBuilder() : m_store(std::make_shared<EntryStore>()) {}

void EntryStoreBuilder::sealBlock() {
    if (m_current) m_current->shrink_to_fit();
    m_current = std::make_shared<EntryStore::Block>();
    m_current->reserve(firstBlockSize);
    m_store->m_blocks.push_back(m_current);
}

EntryStore::Ref EntryStoreBuilder::put(std::string_view text) {
    const std::size_t need = 2 + text.size();
    if (m_current && m_current->size() + need > m_current->capacity() && m_current->capacity() < blockSize)
        m_current->reserve(std::max(std::min(blockSize, 2 * m_current->capacity()), m_current->size() + need));
    if (!m_current || m_current->size() + need > m_current->capacity()) sealBlock();
    EntryStore::Block& block = *m_current;
    const EntryStore::Ref ref{std::uint32_t(m_store->m_blocks.size() - 1), std::uint32_t(block.size())};
    const std::uint16_t n = std::uint16_t(text.size());
    const char* len = reinterpret_cast<const char*>(&n);
    block.insert(block.end(), len, len + 2);
    block.insert(block.end(), text.begin(), text.end());
    return ref;
}

void EntryStoreBuilder::pushLower(std::string_view lower, std::uint64_t letters, bool isDir) {
    EntryStore& s = *m_store;
    s.m_lower.insert(s.m_lower.end(), lower.begin(), lower.end());
    s.m_lowerEnd.push_back(std::uint32_t(s.m_lower.size()) | (isDir ? EntryStore::folderBit : 0));
    s.m_letters.push_back(letters);
}

void EntryStoreBuilder::reserve(std::size_t n) {
    m_store->m_records.reserve(n);
    m_store->m_lowerEnd.reserve(n);
    m_store->m_letters.reserve(n);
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
    EntryStore::Record r;
    r.parent = parent;
    r.name = put(name);
    r.modDate = modDate;
    r.isDir = isDir;
    r.extLen = isDir ? 0 : EntryText::extensionLength(lower);
    m_store->m_records.push_back(r);
    pushLower(lower, EntryText::masks(r.extLen == 0 ? lower : lower.substr(0, lower.size() - r.extLen - 1)), isDir);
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

void EntryStoreBuilder::shareBlocksOf(const EntryStore& source) {
    // Shared blocks go first; the builder's own blocks follow and their references move up.
    const std::uint32_t shift = std::uint32_t(source.m_blocks.size());
    std::vector<std::shared_ptr<const EntryStore::Block>> blocks = source.m_blocks;
    blocks.insert(blocks.end(), m_store->m_blocks.begin(), m_store->m_blocks.end());
    m_store->m_blocks = std::move(blocks);
    for (EntryStore::Record& r : m_store->m_records) {
        r.parent.block += shift;
        r.name.block += shift;
    }
    if (m_hasLastParent) m_lastParent.block += shift;
    m_sharedBlocks += shift;
}

void EntryStoreBuilder::appendRecord(const EntryStore& source, std::size_t i) {
    // Valid only after shareBlocksOf(source) as the first sharing: its blocks sit at the front.
    m_store->m_records.push_back(source.m_records[i]);
    pushLower(source.lowerName(i), source.m_letters[i], source.isDir(i));
}

void EntryStoreBuilder::keepFrom(const EntryStore& source, const std::vector<std::uint32_t>& indices) {
    m_store->m_records.reserve(m_store->m_records.size() + indices.size());
    m_store->m_lowerEnd.reserve(m_store->m_lowerEnd.size() + indices.size());
    m_store->m_letters.reserve(m_store->m_letters.size() + indices.size());
    for (std::uint32_t i : indices) appendRecord(source, i);
}

void EntryStoreBuilder::appendAll(const EntryStore& other, std::uint32_t shift) {
    // No exact reserve here: a walk appends thousands of short runs, and growing to the exact size each time
    // would copy everything gathered so far again and again.
    EntryStore& s = *m_store;
    for (EntryStore::Record r : other.m_records) {
        r.parent.block += shift;
        r.name.block += shift;
        s.m_records.push_back(r);
    }
    const std::uint32_t base = std::uint32_t(s.m_lower.size());
    s.m_lower.insert(s.m_lower.end(), other.m_lower.begin(), other.m_lower.end());
    for (std::uint32_t end : other.m_lowerEnd)
        s.m_lowerEnd.push_back((base + (end & EntryStore::offsetBits)) | (end & EntryStore::folderBit));
    s.m_letters.insert(s.m_letters.end(), other.m_letters.begin(), other.m_letters.end());
}

void EntryStoreBuilder::append(EntryStoreBuilder&& other) {
    if (other.m_current) other.m_current->shrink_to_fit(); // its spare room would stay reserved for good
    const std::uint32_t shift = std::uint32_t(m_store->m_blocks.size());
    for (auto& b : other.m_store->m_blocks) m_store->m_blocks.push_back(b);
    appendAll(*other.m_store, shift);
    // New text goes into a fresh block; the last block of `other` may be shared now.
    m_current.reset();
    m_hasLastParent = false;
    other.m_store = std::make_shared<EntryStore>();
    other.m_current.reset();
    other.m_hasLastParent = false;
}

void EntryStoreBuilder::appendStore(const EntryStore& other) {
    const std::uint32_t shift = std::uint32_t(m_store->m_blocks.size());
    m_store->m_blocks.insert(m_store->m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    appendAll(other, shift);
    m_current.reset();
    m_hasLastParent = false;
}

std::shared_ptr<const EntryStore> EntryStoreBuilder::finish() {
    if (m_current) m_current->shrink_to_fit();
    m_current.reset();
    m_store->m_records.shrink_to_fit();
    m_store->m_lower.shrink_to_fit();
    m_store->m_lowerEnd.shrink_to_fit();
    m_store->m_letters.shrink_to_fit();
    auto done = std::move(m_store);
    m_store = std::make_shared<EntryStore>();
    m_hasLastParent = false;
    m_sharedBlocks = 0;
    return done;
}
