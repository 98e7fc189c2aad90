/*
 * Stores the file index's payload as a binary property list and loads it back. Encoding counts the
 * objects the payload can need, then streams strings, numbers and containers through a Writer,
 * children before parents, and ends with the offset table and trailer. Decoding starts from that
 * trailer: a Reader checks it, finds the root dictionary and resolves each numbered reference with
 * bounds checks as it is followed. Entries are rebuilt in parallel slices, and damage to a field
 * that is read gives no payload at all, not a partial one. The file functions add atomic
 * replacement on saving and memory mapping on loading.
 */
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"

#include "HaldenCore/Core/HeapTrim.h"
#include "Platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace FileIndexCacheCodec {
namespace {

// About a hundred bytes an indexed path: five million of them, far more than a home folder holds, stay under half of
// this. The file is mapped, not read, so the bound costs nothing below it.
constexpr qint64 maxCacheFileBytes = qint64(1) << 30;

// --- writing ----------------------------------------------------------------------------------------------------------

class Writer {
public:
    // The reference width is settled here because containers write their references at once and
    // cannot be widened later. The count must therefore be at least the number of objects that
    // follow: with 255 or fewer every id fits one byte, while 256 already moves to two. Too high a
    // count only costs space.
    Writer(QIODevice& out, std::uint64_t objectCount) : m_out(out) {
        m_refSize = objectCount < (1u << 8) ? 1 : objectCount < (1u << 16) ? 2 : objectCount < (1u << 24) ? 3 : 4;
        m_offsets.reserve(objectCount);
        put("bplist00", 8);
    }

    using Id = std::uint32_t;

    // Pure ASCII is copied byte for byte behind marker 0x50, which is the usual and the shorter
    // form. One byte of 0x80 or above sends the whole string to UTF-16 behind 0x60.
    Id string(std::string_view utf8) {
        bool ascii = true;
        for (char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        const Id id = begin();
        if (ascii) {
            header(0x50, utf8.size());
            put(utf8.data(), utf8.size());
        } else {
            const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            // The length counts UTF-16 units, not characters or bytes, and the units go out high
            // byte first. A lone "é", two bytes in UTF-8, becomes 61 00 E9, and a character
            // outside the basic plane counts as two units.
            header(0x60, std::size_t(s.size()));
            for (QChar c : s) {
                const char16_t u = c.unicode();
                const char be[2] = {char(u >> 8), char(u & 0xFF)};
                put(be, 2);
            }
        }
        return id;
    }
    Id string(const char* s) { return string(std::string_view(s)); }
    Id string(const QString& s) {
        const QByteArray u = s.toUtf8();
        return string(std::string_view(u.constData(), std::size_t(u.size())));
    }
    Id boolean(bool v) {
        const Id id = begin();
        byte(v ? 0x09 : 0x08);
        return id;
    }
    Id integer(qint64 v) {
        const Id id = begin();
        intBody(v);
        return id;
    }
    // The low half of the marker is the base-two logarithm of the size, so 0x23 announces an
    // eight-byte real. A date has the same body and differs only in the high half, which is why
    // date() passes 0x33.
    Id real(double v, std::uint8_t marker = 0x23) {
        const Id id = begin();
        byte(marker);
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        bigEndian(bits, 8);
        return id;
    }
    Id date(double v) { return real(v, 0x33); }
    // The items must already have been written, since only their ids are stored here, each
    // m_refSize bytes wide.
    Id array(const std::vector<Id>& items) {
        const Id id = begin();
        header(0xA0, items.size());
        for (Id i : items) bigEndian(i, m_refSize);
        return id;
    }
    // All key references come first and all value references after them, so the value of key i
    // sits at position count + i. Both vectors must have the same length, because only the keys
    // are counted in the header.
    Id dict(const std::vector<Id>& keys, const std::vector<Id>& values) {
        const Id id = begin();
        header(0xD0, keys.size());
        for (Id i : keys) bigEndian(i, m_refSize);
        for (Id i : values) bigEndian(i, m_refSize);
        return id;
    }

    bool finish(Id top) {
        // Taken before the table is written, so it marks the end of the objects as well. Each
        // recorded offset is below it, which makes it the right number to choose the offset width
        // from: a table at 70000 needs more than two bytes, so four are used.
        const std::uint64_t tableOffset = m_position;
        const int offsetSize = tableOffset < (1ull << 8) ? 1 : tableOffset < (1ull << 16) ? 2 : tableOffset < (1ull << 32) ? 4 : 8;
        for (std::uint64_t o : m_offsets) bigEndian(o, offsetSize);
        // From here the trailer is 32 bytes long: six of padding, two widths, then three
        // eight-byte numbers. Reader::open() finds it by counting back from the end of the data,
        // so nothing may follow it.
        const char unused[6] = {};
        put(unused, 6);
        byte(std::uint8_t(offsetSize));
        byte(std::uint8_t(m_refSize));
        bigEndian(m_offsets.size(), 8);
        bigEndian(top, 8);
        bigEndian(tableOffset, 8);
        flush();
        return m_ok;
    }

private:
    // Gives the next object its id and notes where its marker will be. An object has to be written
    // out completely before the next begin(), so callers create the children first and pass their
    // ids to the container.
    Id begin() {
        m_offsets.push_back(m_position);
        return Id(m_offsets.size() - 1);
    }
    void byte(std::uint8_t b) { put(reinterpret_cast<const char*>(&b), 1); }
    void bigEndian(std::uint64_t v, int size) {
        char b[8];
        for (int i = 0; i < size; ++i) b[i] = char((v >> (8 * (size - 1 - i))) & 0xFF);
        put(b, std::size_t(size));
    }
    // Picks the narrowest of 1, 2, 4 or 8 bytes that holds the value: 300 becomes 11 01 2C.
    // Negative values take the full eight bytes because the narrower widths are read back as
    // unsigned.
    void intBody(qint64 v) {
        if (v < 0) {
            byte(0x13);
            bigEndian(std::uint64_t(v), 8);
        } else if (v < 0x100) {
            byte(0x10);
            bigEndian(std::uint64_t(v), 1);
        } else if (v < 0x10000) {
            byte(0x11);
            bigEndian(std::uint64_t(v), 2);
        } else if (v < 0x100000000LL) {
            byte(0x12);
            bigEndian(std::uint64_t(v), 4);
        } else {
            byte(0x13);
            bigEndian(std::uint64_t(v), 8);
        }
    }
    // Counts up to 14 fit in the low half of the marker. The value 15 there means that an integer
    // object with the real count follows, so a 20-character ASCII string starts with 5F 10 14.
    void header(std::uint8_t marker, std::size_t count) {
        if (count < 15) {
            byte(std::uint8_t(marker | count));
        } else {
            byte(std::uint8_t(marker | 0x0F));
            intBody(qint64(count));
        }
    }
    void put(const char* data, std::size_t size) {
        m_buffer.append(data, size);
        // Counts all bytes accepted so far, whether buffered or already flushed, so offsets stay
        // right when the buffer is emptied at one mebibyte.
        m_position += size;
        if (m_buffer.size() >= (1u << 20)) flush();
    }
    void flush() {
        // A short write is remembered and not reported at once. Writing carries on, and finish()
        // returns the failure, so callers need to test only that result.
        if (!m_buffer.empty() && m_out.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size())) m_ok = false;
        m_buffer.clear();
    }

    QIODevice& m_out;
    std::string m_buffer;
    // Indexed by id: the start of each object, in the order written. It becomes the offset table
    // in finish().
    std::vector<std::uint64_t> m_offsets;
    std::uint64_t m_position = 0;
    int m_refSize = 1;
    bool m_ok = true;
};

// --- reading ----------------------------------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a bare pointer into the caller's bytes, which must stay in place for as long as the
    // Reader is used. The text and numbers it hands out are copies.
    explicit Reader(QByteArrayView data) : m_data(reinterpret_cast<const unsigned char*>(data.data())), m_size(std::uint64_t(data.size())) {}

    bool open() {
        // Eight bytes of header and 32 of trailer are the least that can be read, and the check
        // has to come before the trailer's position is computed, which would otherwise wrap below
        // zero.
        if (m_size < 8 + 32 || std::memcmp(m_data, "bplist00", 8) != 0) return false;
        const unsigned char* t = m_data + m_size - 32;
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_count = be(t + 8, 8);
        m_top = be(t + 16, 8);
        m_table = be(t + 24, 8);
        // Eight bytes is the most be() can gather into its result, and a width of zero would
        // divide by zero in the checks below and in container().
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8) return false;
        if (m_count == 0 || m_top >= m_count || m_table < 8 || m_table > m_size - 32) return false;
        // Dividing the space between table and trailer avoids multiplying two untested numbers,
        // which could overflow. Ten objects with two-byte offsets need 20 bytes there. The line
        // above has already ensured that the subtraction does not wrap.
        if (m_count > (m_size - 32 - m_table) / m_offsetSize) return false;
        return true;
    }
    std::uint64_t top() const { return m_top; }

    struct Container {
        std::uint64_t refs = 0; // position of the first reference
        std::uint64_t count = 0;
    };

    // The object's position and marker, or none when the reference or its offset points outside the objects.
    std::optional<std::uint64_t> position(std::uint64_t ref) const {
        // The object has to start after the eight-byte header and before the offset table, so its
        // marker byte can be read without a further check. The other accessors build on this.
        if (ref >= m_count) return std::nullopt;
        const std::uint64_t o = be(m_data + m_table + ref * m_offsetSize, m_offsetSize);
        if (o < 8 || o >= m_table) return std::nullopt;
        return o;
    }
    // Accepts an array (0xA0) or a dictionary (0xD0) and checks that the whole block of references
    // lies before the table. What the references point at is not looked at until position()
    // resolves them.
    std::optional<Container> container(std::uint64_t ref, std::uint8_t kind) const {
        const auto p = position(ref);
        if (!p || (m_data[*p] & 0xF0) != kind) return std::nullopt;
        auto [count, start] = countAt(*p);
        if (!start) return std::nullopt;
        // A dictionary has a key and a value reference for each counted pair, so it needs twice
        // the room: three pairs with two-byte references take 12 bytes.
        const std::uint64_t width = kind == 0xD0 ? 2 : 1;
        if (count > (m_table - *start) / (m_refSize * width)) return std::nullopt;
        return Container{*start, count};
    }
    // Does no check of its own: i must be below the count for an array and below twice the count
    // for a dictionary. container() has verified that much space.
    std::uint64_t ref(const Container& c, std::uint64_t i) const { return be(m_data + c.refs + i * m_refSize, m_refSize); }

    // Where a string's characters are: its marker's kind (0x50 ASCII, 0x60 UTF-16), first byte and length in
    // characters; none for another type or a string that runs out of bounds.
    struct StringBody {
        std::uint8_t kind;
        std::uint64_t start, count;
    };
    std::optional<StringBody> stringBody(std::uint64_t ref) const {
        const auto p = position(ref);
        if (!p) return std::nullopt;
        const std::uint8_t kind = m_data[*p] & 0xF0;
        if (kind != 0x50 && kind != 0x60) return std::nullopt;
        auto [count, start] = countAt(*p);
        if (!start) return std::nullopt;
        // UTF-16 lengths are in units of two bytes, so the room needed is twice the count.
        const std::uint64_t bytes = kind == 0x50 ? count : count * 2;
        if (count > m_table || bytes > m_table - *start) return std::nullopt;
        return StringBody{kind, *start, count};
    }
    // Whether the reference is a string within bounds, without copying it.
    bool isString(std::uint64_t ref) const { return stringBody(ref).has_value(); }
    // Text as UTF-8; false for another type or a string that runs out of bounds.
    bool string(std::uint64_t ref, std::string& out) const {
        const auto body = stringBody(ref);
        if (!body) return false;
        const unsigned char* s = m_data + body->start;
        const std::uint64_t count = body->count;
        out.clear();
        if (body->kind == 0x50) {
            bool ascii = true;
            // Bytes of 0x80 and above are tolerated in a string marked as ASCII. They are taken as
            // Latin-1 and converted, so that the result is valid UTF-8 in either case.
            for (std::uint64_t i = 0; i < count; ++i) ascii = ascii && s[i] < 0x80;
            if (ascii) {
                out.assign(reinterpret_cast<const char*>(s), count);
            } else {
                out = QString::fromLatin1(reinterpret_cast<const char*>(s), qsizetype(count)).toStdString();
            }
            return true;
        }
        QString text(qsizetype(count), Qt::Uninitialized);
        for (std::uint64_t i = 0; i < count; ++i) text[qsizetype(i)] = QChar(char16_t((s[2 * i] << 8) | s[2 * i + 1]));
        out = text.toStdString();
        return true;
    }
    std::optional<QString> qstring(std::uint64_t ref) const {
        std::string s;
        if (!string(ref, s)) return std::nullopt;
        return QString::fromStdString(s);
    }
    std::optional<bool> boolean(std::uint64_t ref) const {
        const auto p = position(ref);
        if (!p || (m_data[*p] != 0x08 && m_data[*p] != 0x09)) return std::nullopt;
        return m_data[*p] == 0x09;
    }
    std::optional<qint64> integer(std::uint64_t ref) const {
        const auto p = position(ref);
        if (!p) return std::nullopt;
        return intAt(*p);
    }
    // A real (4 or 8 bytes) with marker 0x20, or a date with marker 0x30.
    std::optional<double> real(std::uint64_t ref, std::uint8_t kind) const {
        const auto p = position(ref);
        if (!p || (m_data[*p] & 0xF0) != kind) return std::nullopt;
        // The low half of the marker is an exponent: 2 gives four bytes, 3 gives eight, and other
        // sizes are refused. The position is below the table, so the remaining room cannot wrap.
        const int size = 1 << (m_data[*p] & 0x0F);
        if ((size != 4 && size != 8) || std::uint64_t(size) > m_table - *p - 1) return std::nullopt;
        const std::uint64_t bits = be(m_data + *p + 1, size);
        if (size == 4) return double(std::bit_cast<float>(std::uint32_t(bits)));
        return std::bit_cast<double>(bits);
    }

    // The value under `key` in a dictionary, or none.
    std::optional<std::uint64_t> lookup(const Container& dict, std::string_view key) const {
        // A linear search that compares text, so key order does not matter and the first match
        // wins. A key that is not a readable string is passed over. The returned value reference
        // is unchecked until an accessor resolves it.
        std::string k;
        for (std::uint64_t i = 0; i < dict.count; ++i)
            if (string(ref(dict, i), k) && k == key) return ref(dict, dict.count + i);
        return std::nullopt;
    }

private:
    static std::uint64_t be(const unsigned char* p, int size) {
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
        return v;
    }
    // Expects a position below the table. Values of one, two and four bytes are extended with
    // zeros, and only an eight-byte value can come out negative, which mirrors Writer::intBody().
    std::optional<qint64> intAt(std::uint64_t p) const {
        if ((m_data[p] & 0xF0) != 0x10) return std::nullopt;
        const int size = 1 << (m_data[p] & 0x0F);
        if (size > 8 || std::uint64_t(size) > m_table - p - 1) return std::nullopt;
        return qint64(be(m_data + p + 1, size));
    }
    // The element count of the object at `p` and where its body starts.
    std::pair<std::uint64_t, std::optional<std::uint64_t>> countAt(std::uint64_t p) const {
        const std::uint8_t low = m_data[p] & 0x0F;
        if (low != 0x0F) return {low, p + 1};
        if (p + 1 >= m_table) return {0, std::nullopt};
        const auto n = intAt(p + 1);
        if (!n || *n < 0) return {0, std::nullopt};
        // The body starts after the marker, the integer's marker and the integer itself. For 5F 10
        // 14 at p the count is 20 and the characters begin at p + 3. A negative or truncated count
        // gives no start, which callers take as damage.
        const int size = 1 << (m_data[p + 1] & 0x0F);
        return {std::uint64_t(*n), p + 2 + std::uint64_t(size)};
    }

    const unsigned char* m_data;
    std::uint64_t m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    // Besides locating the offsets, this is the upper limit of the object area, and the bounds
    // checks of the accessors measure against it.
    std::uint64_t m_table = 0;
};

// One element that is not a string rejects the whole list, so a damaged list of folders or
// exclusions is never taken for a shorter one.
std::optional<QStringList> stringArray(const Reader& r, std::uint64_t ref) {
    const auto a = r.container(ref, 0xA0);
    if (!a) return std::nullopt;
    QStringList out;
    for (std::uint64_t i = 0; i < a->count; ++i) {
        auto s = r.qstring(r.ref(*a, i));
        if (!s) return std::nullopt;
        out.append(*s);
    }
    return out;
}

// Decodes entries [begin, end) of the array into one builder; false when any of them is damaged.
bool decodeSlice(const Reader& r, const Reader::Container& a, std::uint64_t begin, std::uint64_t end, EntryStoreBuilder& builder) {
    builder.reserve(std::size_t(end - begin));
    std::string path, name, scratch;
    static const char* const entryKeys[6] = {"path", "name", "nameNoExt", "ext", "modDate", "isDir"};
    // Maps a key reference to its index in entryKeys, or to -1 for a key that is unknown or
    // unreadable. With shared keys a slice decodes six short strings in total instead of six for
    // each entry.
    std::unordered_map<std::uint64_t, int> keyField;
    for (std::uint64_t i = begin; i < end; ++i) {
        const auto d = r.container(r.ref(a, i), 0xD0);
        if (!d) return false;
        // Field of each key; keys are usually shared objects, so each key reference is read once.
        std::optional<std::uint64_t> refs[6];
        for (std::uint64_t k = 0; k < d->count; ++k) {
            const std::uint64_t keyRef = r.ref(*d, k);
            auto known = keyField.find(keyRef);
            if (known == keyField.end()) {
                int field = -1;
                if (r.string(keyRef, scratch))
                    for (int f = 0; f < 6; ++f)
                        if (scratch == entryKeys[f]) field = f;
                known = keyField.emplace(keyRef, field).first;
            }
            // Unknown keys are skipped. If a key occurs twice in an entry, the later value
            // replaces the earlier one.
            if (known->second >= 0) refs[known->second] = r.ref(*d, d->count + k);
        }
        const auto &pathRef = refs[0], &nameRef = refs[1], &noExtRef = refs[2], &extRef = refs[3], &modRef = refs[4],
                   &dirRef = refs[5];
        if (!pathRef || !nameRef || !noExtRef || !extRef || !modRef || !dirRef) return false;
        // The path and name are copied out, while the two lower-cased forms are only checked to be
        // strings, since their text is not used.
        if (!r.string(*pathRef, path) || !r.string(*nameRef, name) || !r.isString(*noExtRef) || !r.isString(*extRef))
            return false;
        // A modification date stored as an integer is accepted as well as a real.
        auto mod = r.real(*modRef, 0x20);
        if (!mod) {
            const auto asInt = r.integer(*modRef);
            if (!asInt) return false;
            mod = double(*asInt);
        }
        const auto isDir = r.boolean(*dirRef);
        if (!isDir) return false;
        // The lower-cased forms are derived again from the name.
        const std::size_t cut = path.size() >= name.size() + 1 && std::string_view(path).substr(path.size() - name.size()) == name &&
                                        path[path.size() - name.size() - 1] == '/'
                                    ? path.size() - name.size() - 1
                                    : std::string::npos;
        // The path is split only when it ends in a slash and the name. For "/src/a.txt" and
        // "a.txt" the cut is 4 and the parent "/src". Otherwise the whole path goes to the builder
        // undivided.
        if (cut == std::string::npos) {
            builder.addPath(path, *mod, *isDir);
        } else {
            // An entry directly below the root has its cut at 0. One character is kept there, so
            // the parent of "/etc" is "/" and not an empty string.
            const std::string_view parent = std::string_view(path).substr(0, cut == 0 ? 1 : cut);
            builder.add(builder.putParent(parent), name, *mod, *isDir);
        }
    }
    return true;
}

// Large caches are decoded in slices on several threads and joined in order, so that loading the cache stays
// well below the cost of the walk it replaces.
bool decodeEntries(const Reader& r, std::uint64_t ref, FileIndexCachePayload& payload) {
    const auto a = r.container(ref, 0xA0);
    if (!a) return false;
    constexpr std::uint64_t minSlice = 1u << 15;
    // One thread for each full 32768 entries, at least one and no more than the hardware reports.
    // The inner max is needed because hardware_concurrency() may return 0, and clamp requires its
    // upper bound not to be below the lower. With 100000 entries and four cores this gives 3.
    const std::uint64_t threads = std::clamp<std::uint64_t>(a->count / minSlice, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<EntryStoreBuilder> builders(threads);
    // Chars and not bools: std::vector<bool> packs its flags into shared words, and threads
    // setting neighbouring flags would race.
    std::vector<char> ok(threads, 0);
    // Consecutive slices share their boundary, so no entry is lost or decoded twice. For 100000
    // entries in 3 slices the bounds are 0, 33333, 66666 and 100000.
    const auto bounds = [&](std::uint64_t t) { return a->count * t / threads; };
    {
        // The inner scope matters: the jthreads join when this vector is destroyed, so the flags
        // and builders are complete before they are read below. The calling thread decodes slice 0
        // itself.
        std::vector<std::jthread> workers;
        for (std::uint64_t t = 1; t < threads; ++t)
            workers.emplace_back([&, t] { ok[t] = decodeSlice(r, *a, bounds(t), bounds(t + 1), builders[t]); });
        ok[0] = decodeSlice(r, *a, bounds(0), bounds(1), builders[0]);
    }
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
    if (threads == 1) {
        payload.entries = builders[0].finish();
        return true;
    }
    EntryStoreBuilder joined;
    joined.reserve(std::size_t(a->count));
    // Slices are appended in index order, whichever thread finished first, so the entries keep the
    // order of the file.
    for (auto& b : builders) joined.append(std::move(b));
    payload.entries = joined.finish();
    // Done before the trim, so that the builders' own storage is already free when the pages are
    // released.
    builders.clear();
    // The slices' scratch (path strings, per-thread tables) sat in the workers' heaps: give it back.
    HeapTrim::releaseFreePages();
    return true;
}

// Straight into the compact lists, one record at a time: the paths never sit in memory all at once as texts.
std::optional<SubdirectoryLists> decodeTrees(const Reader& r, std::uint64_t ref) {
    const auto d = r.container(ref, 0xD0);
    if (!d) return std::nullopt;
    SubdirectoryLists trees;
    for (std::uint64_t i = 0; i < d->count; ++i) {
        const auto key = r.qstring(r.ref(*d, i));
        const auto list = r.container(r.ref(*d, d->count + i), 0xA0);
        if (!key || !list) return std::nullopt;
        SubdirectoryList records(*key, qsizetype(list->count), qsizetype(list->count) * 32);
        for (std::uint64_t k = 0; k < list->count; ++k) {
            const auto rec = r.container(r.ref(*list, k), 0xD0);
            if (!rec) return std::nullopt;
            // Fields are found by name, so their order within a record is free. All five are
            // required, and one that is absent or of the wrong type rejects every tree.
            const auto path = r.lookup(*rec, "path");
            const auto depth = r.lookup(*rec, "depth");
            const auto root = r.lookup(*rec, "isIndexedRoot");
            const auto excl = r.lookup(*rec, "isExcluded");
            const auto manual = r.lookup(*rec, "isManuallyExcluded");
            if (!path || !depth || !root || !excl || !manual) return std::nullopt;
            const auto p = r.qstring(*path);
            const auto dep = r.integer(*depth);
            const auto a = r.boolean(*root), b = r.boolean(*excl), c = r.boolean(*manual);
            if (!p || !dep || !a || !b || !c) return std::nullopt;
            records.append(FileIndexSubdirectory{*p, int(*dep), *a, *b, *c});
        }
        records.squeeze();
        trees.insert(*key, records);
    }
    return trees;
}

} // namespace

bool write(QIODevice& out, const FileIndexCachePayload& p) {
    const EntryStore& entries = *p.entries;
    // An upper bound, since the Writer needs it before the first object. An entry counts as six:
    // its path, name, lower-cased name, extension, date and dictionary, though sharing often
    // leaves fewer. An empty payload comes to 29, so 37 entries (251) still allow one-byte
    // references and 38 (257) need two. Any new kind of object written below has to be added here.
    std::uint64_t count = 10 /* keys */ + 2 /* booleans */ + 8 /* root keys */ + 1 /* root */;
    count += entries.size() * 6 + 1;
    count += std::uint64_t(p.dirPaths.size()) + 1 + std::uint64_t(p.excludedComponents.size()) + 1;
    count += std::uint64_t(p.excludedPaths.value_or(QStringList()).size()) + 1 + 1;
    count += std::uint64_t(p.fileCounts.size()) + 1;
    count += 2 * std::uint64_t(p.depthOverrides.value_or(QMap<QString, int>()).size()) + 1;
    const SubdirectoryLists trees = p.subdirTrees.value_or(SubdirectoryLists());
    count += 1;
    for (const auto& list : trees) count += 2 + 3 * std::uint64_t(list.size());

    Writer w(out, count);
    using Id = Writer::Id;
    const Id kPath = w.string("path"), kName = w.string("name"), kNoExt = w.string("nameNoExt"), kExt = w.string("ext"),
             kMod = w.string("modDate"), kDir = w.string("isDir"), kDepth = w.string("depth"),
             kRoot = w.string("isIndexedRoot"), kExcl = w.string("isExcluded"), kManual = w.string("isManuallyExcluded");
    // Two objects serve every flag in the file, so a flag costs only a reference.
    const Id no = w.boolean(false), yes = w.boolean(true);
    // Keys and values are paired by position alone: the values pushed below must follow exactly
    // this order.
    const std::vector<Id> rootKeys = {w.string("entries"), w.string("dirPaths"), w.string("excludedComponents"),
                                      w.string("excludedPaths"), w.string("savedAt"), w.string("fileCounts"),
                                      w.string("depthOverrides"), w.string("subdirTrees")};
    std::vector<Id> values;

    std::vector<Id> items;
    items.reserve(entries.size());
    std::string path;
    const std::vector<Id> entryKeys = {kPath, kName, kNoExt, kExt, kMod, kDir};
    // Extensions and dates repeat across the whole index (files written together, unpacked or checked out): each
    // is written once and shared. A name that is already lower-case without an extension serves as its own
    // lower-cased form.
    std::unordered_map<std::string_view, Id> extensions;
    // Keyed by bits and not by double, so that a NaN finds itself again and 0.0 and -0.0 stay
    // apart.
    std::unordered_map<std::uint64_t, Id> dates; // by the bits of the value
    for (std::size_t i = 0; i < entries.size(); ++i) {
        path.clear();
        entries.appendPath(i, path);
        const std::string_view name = entries.name(i), noExt = entries.nameNoExt(i), ext = entries.ext(i);
        const Id a = w.string(path), b = w.string(name);
        const Id c = noExt == name ? b : w.string(noExt);
        auto known = extensions.find(ext);
        // The map's keys are views obtained from the entry store and not copies, so this relies on
        // the store staying unchanged during the loop.
        if (known == extensions.end()) known = extensions.emplace(ext, w.string(ext)).first;
        const double modDate = entries.modDate(i);
        auto date = dates.find(std::bit_cast<std::uint64_t>(modDate));
        if (date == dates.end()) date = dates.emplace(std::bit_cast<std::uint64_t>(modDate), w.real(modDate)).first;
        const Id e = date->second;
        items.push_back(w.dict(entryKeys, {a, b, c, known->second, e, entries.isDir(i) ? yes : no}));
    }
    values.push_back(w.array(items));
    auto strings = [&w](const QStringList& list) {
        std::vector<Id> ids;
        for (const QString& s : list) ids.push_back(w.string(s));
        return w.array(ids);
    };
    values.push_back(strings(p.dirPaths));
    values.push_back(strings(p.excludedComponents));
    // An absent list is written as an empty one, so it reads back as present and empty. The depth
    // overrides and folder trees are treated the same way.
    values.push_back(strings(p.excludedPaths.value_or(QStringList())));
    values.push_back(w.date(p.savedAt));
    std::vector<Id> counts;
    for (qint64 c : p.fileCounts) counts.push_back(w.integer(c));
    values.push_back(w.array(counts));
    std::vector<Id> dk, dv;
    const QMap<QString, int> depths = p.depthOverrides.value_or(QMap<QString, int>());
    for (auto it = depths.cbegin(); it != depths.cend(); ++it) {
        dk.push_back(w.string(it.key()));
        dv.push_back(w.integer(it.value()));
    }
    values.push_back(w.dict(dk, dv));
    std::vector<Id> tk, tv;
    for (auto it = trees.cbegin(); it != trees.cend(); ++it) {
        tk.push_back(w.string(it.key()));
        std::vector<Id> records;
        it.value().forEach([&](const FileIndexSubdirectory& s) {
            const Id sp = w.string(s.url), sd = w.integer(s.depth);
            records.push_back(w.dict({kPath, kDepth, kRoot, kExcl, kManual},
                                     {sp, sd, s.isIndexedRoot ? yes : no, s.isExcluded ? yes : no, s.isManuallyExcluded ? yes : no}));
        });
        tv.push_back(w.array(records));
    }
    values.push_back(w.dict(tk, tv));
    // The root dictionary goes last because it refers to everything before it, and its id becomes
    // the top object from which decoding starts.
    return w.finish(w.dict(rootKeys, values));
}

std::optional<FileIndexCachePayload> decode(QByteArrayView data) {
    Reader r(data);
    if (!r.open()) return std::nullopt;
    const auto root = r.container(r.top(), 0xD0);
    if (!root) return std::nullopt;
    FileIndexCachePayload p;
    const auto entries = r.lookup(*root, "entries");
    const auto dirs = r.lookup(*root, "dirPaths");
    const auto excluded = r.lookup(*root, "excludedComponents");
    const auto saved = r.lookup(*root, "savedAt");
    const auto counts = r.lookup(*root, "fileCounts");
    // These five keys are mandatory. The three looked up further down may be missing, and their
    // payload fields then stay unset, which a caller can tell apart from an empty list.
    if (!entries || !dirs || !excluded || !saved || !counts) return std::nullopt;
    if (!decodeEntries(r, *entries, p)) return std::nullopt;
    auto dirList = stringArray(r, *dirs);
    auto excludedList = stringArray(r, *excluded);
    const auto savedAt = r.real(*saved, 0x30);
    const auto countList = r.container(*counts, 0xA0);
    if (!dirList || !excludedList || !savedAt || !countList) return std::nullopt;
    p.dirPaths = *dirList;
    p.excludedComponents = *excludedList;
    p.savedAt = *savedAt;
    for (std::uint64_t i = 0; i < countList->count; ++i) {
        const auto c = r.integer(r.ref(*countList, i));
        if (!c) return std::nullopt;
        p.fileCounts.append(*c);
    }
    if (const auto ref = r.lookup(*root, "excludedPaths")) {
        auto list = stringArray(r, *ref);
        if (!list) return std::nullopt;
        p.excludedPaths = *list;
    }
    if (const auto ref = r.lookup(*root, "depthOverrides")) {
        const auto d = r.container(*ref, 0xD0);
        if (!d) return std::nullopt;
        QMap<QString, int> depths;
        // Pairs are read by position, because the keys here are folder paths and not names known
        // in advance.
        for (std::uint64_t i = 0; i < d->count; ++i) {
            const auto k = r.qstring(r.ref(*d, i));
            const auto v = r.integer(r.ref(*d, d->count + i));
            if (!k || !v) return std::nullopt;
            depths.insert(*k, int(*v));
        }
        p.depthOverrides = depths;
    }
    if (const auto ref = r.lookup(*root, "subdirTrees")) {
        auto trees = decodeTrees(r, *ref);
        if (!trees) return std::nullopt;
        p.subdirTrees = *trees;
    }
    return p;
}

bool writeFile(const QString& path, const FileIndexCachePayload& payload) {
    // A FIFO there would take the bytes (or hold the write for ever); a device or a folder is not the cache.
    if (!RegularFile::replaceable(path)) return false;
    // Asked before the commit, after which a file exists at the path in either case. The answer
    // decides whether the permissions are set or those of the replaced file stay.
    const bool created = !QFileInfo::exists(path);
    QSaveFile file(path); // keeps the mode of the file it replaces
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A new file lists every indexed path: the owner's alone.
    if (created) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile collects the bytes in a temporary file, so a failed write can be dropped and the
    // previous cache stays as it was. It is replaced only when commit() succeeds.
    if (!write(file, payload)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<FileIndexCachePayload> readFile(const QString& path) {
    // Anything else (a FIFO, a device, a file past the bound) is a cache that does not decode: rebuilt.
    const auto opened = RegularFile::open(path, maxCacheFileBytes);
    if (!opened) return std::nullopt;
    QFile& file = **opened;
    const qint64 size = file.size();
    // An empty file cannot hold a cache and cannot be mapped either.
    if (size <= 0) return std::nullopt;
    if (const uchar* mapped = file.map(0, size)) {
        auto result = decode(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        // The mapping can go as soon as decode() returns, since the payload holds copies of the
        // text and numbers and nothing that points into the file.
        file.unmap(const_cast<uchar*>(mapped));
        return result;
    }
    // Used when mapping is not possible, at the price of holding the file in memory. A failed read
    // leaves an empty array, which Reader::open() refuses as too short.
    const QByteArray all = file.read(size);
    return decode(all);
}

} // namespace FileIndexCacheCodec
