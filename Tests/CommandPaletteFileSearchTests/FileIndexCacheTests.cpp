/*
 * Checks the index cache's codec, which stores a payload as a binary property list, in both
 * directions and against damaged input. Payloads are encoded into memory and decoded again, or
 * exchanged as files with Python's plistlib, which serves as an independent reader and writer. The
 * damage tests start from valid bytes and change chosen ones, or build a small list by hand.
 * Decoding gives an empty optional for refused input, so the tests assert that a value is there
 * before they read it.
 */
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"
#include "FileTree.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Fills the optional fields too, and includes an upper-case extension, a name beyond ASCII, a
// negative and a fractional date and a folder, so that a field lost or rounded in the codec shows
// up.
FileIndexCachePayload samplePayload() {
    EntryStoreBuilder b;
    b.addEntry(makeEntry("/home/me/Docs/Report.PDF", 123.5));
    b.addEntry(makeEntry("/home/me/Docs/Über.txt", -4.25));
    b.addEntry(makeEntry("/home/me/Docs/sub", 7, true));
    FileIndexCachePayload p;
    p.entries = b.finish();
    p.dirPaths = {"/home/me/Docs"};
    p.excludedComponents = {".git", "node_modules"};
    p.excludedPaths = QStringList{"/home/me/Docs/private"};
    p.savedAt = 1000.25;
    p.fileCounts = {3};
    p.depthOverrides = QMap<QString, int>{{"/home/me/Docs", 2}};
    // After the path come depth, isIndexedRoot, isExcluded and isManuallyExcluded, in that order.
    // The private folder is thus at depth 1, excluded, and excluded by hand.
    p.subdirTrees = compactTree(FileIndexSubdirTree{{"/home/me/Docs", {{"/home/me/Docs/sub", 1, false, false, false},
                                                                      {"/home/me/Docs/private", 1, false, true, true}}}});
    return p;
}

// Empty both when writing fails and when the written bytes are refused.
std::optional<FileIndexCachePayload> roundTrip(const FileIndexCachePayload& p) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!FileIndexCacheCodec::write(buffer, p)) return std::nullopt;
    return FileIndexCacheCodec::decode(bytes);
}

// The result of write() is not looked at here; callers decode the bytes once to make sure they are
// good before damaging them.
QByteArray encoded(const FileIndexCachePayload& p) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileIndexCacheCodec::write(buffer, p);
    return bytes;
}

// Runs a Python script with plistlib; returns its standard output.
QByteArray python(const QString& script, const QStringList& args = {}) {
    // With -c, Python puts args into sys.argv from index 1 on. A failing script is reported as a
    // failed expectation, but the calling test goes on with whatever output there is.
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

TEST(FileIndexCache, RoundTripKeepsEveryField) {
    const FileIndexCachePayload p = samplePayload();
    const auto back = roundTrip(p);
    ASSERT_TRUE(back);
    // Entries are compared by value, as decoding builds a store of its own.
    EXPECT_EQ(back->entries->entries(), p.entries->entries());
    EXPECT_EQ(back->dirPaths, p.dirPaths);
    EXPECT_EQ(back->excludedComponents, p.excludedComponents);
    EXPECT_EQ(back->excludedPaths, p.excludedPaths);
    EXPECT_EQ(back->savedAt, p.savedAt);
    EXPECT_EQ(back->fileCounts, p.fileCounts);
    EXPECT_EQ(back->depthOverrides, p.depthOverrides);
    ASSERT_TRUE(back->subdirTrees);
    EXPECT_EQ(expandTree(*back->subdirTrees), expandTree(*p.subdirTrees));
}

TEST(FileIndexCache, ManyObjectsUseWideReferences) {
    // More than 65,536 objects: three-byte references and counts above 15.
    EntryStoreBuilder b;
    // Two-byte references can number only 65,536 objects, so a list beyond that needs the wider
    // form. The changing number keeps the paths distinct, as equal strings could otherwise be
    // shared.
    for (int i = 0; i < 12000; ++i) b.addEntry(makeEntry(QStringLiteral("/r/d%1/file %2.txt").arg(i % 37).arg(i), i));
    FileIndexCachePayload p = samplePayload();
    p.entries = b.finish();
    const auto back = roundTrip(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries->entries(), p.entries->entries());
}

TEST(FileIndexCache, LargeCachesDecodeInOrderAndOneDamagedEntryRefusesTheWhole) {
    // Enough entries to be decoded in several slices; the joined store keeps the written order.
    constexpr int count = 200000;
    // The number is padded to six digits, so entry 12345 is \"/r/d123/file 012345.txt\". Paths are
    // therefore unique and 21 to 24 characters long, which the damage below relies on.
    EntryStoreBuilder b;
    for (int i = 0; i < count; ++i)
        b.addEntry(makeEntry(QStringLiteral("/r/d%1/file %2.txt").arg(i / 100).arg(i, 6, 10, QChar('0')), i));
    FileIndexCachePayload p = samplePayload();
    p.entries = b.finish();
    const QByteArray good = encoded(p);
    const auto back = FileIndexCacheCodec::decode(good);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entries->size(), std::size_t(count));
    // Both ends, the middle and neighbours around round positions are sampled, where slices joined
    // in the wrong order or off by one would show.
    for (int i : {0, 1, 32767, 32768, 99999, 100000, count - 1}) {
        EXPECT_EQ(back->entries->entry(std::size_t(i)), p.entries->entry(std::size_t(i))) << i;
        EXPECT_EQ(back->entries->lowerName(std::size_t(i)), p.entries->lowerName(std::size_t(i))) << i;
    }

    // A path that is no longer a string, in the first, a middle and the last slice.
    for (int i : {0, count / 2, count - 1}) {
        const QByteArray path = QStringLiteral("/r/d%1/file %2.txt").arg(i / 100).arg(i, 6, 10, QChar('0')).toUtf8();
        QByteArray damaged = good;
        // Strings of 15 characters or more are stored as marker 0x5F, an integer marker, the
        // length and then the text. The string's own marker is therefore three bytes before the
        // text; for entry 0 the length byte is 21.
        const qsizetype at = damaged.indexOf(path);
        ASSERT_GT(at, 3) << i;
        ASSERT_EQ(quint8(damaged[at - 3]), 0x5F) << i; // long ASCII string: marker, one-byte count
        // 0x00 is the format's null object. Overwriting one byte keeps the file's length and all
        // offsets, so only this object's type is wrong.
        damaged[at - 3] = char(0x00);
        EXPECT_FALSE(FileIndexCacheCodec::decode(damaged)) << "damaged entry " << i;
    }
}

TEST(FileIndexCache, PlistlibReadsWhatWeWrite) {
    QTemporaryDir dir;
    const QString file = dir.filePath("file-index.cache");
    ASSERT_TRUE(FileIndexCacheCodec::writeFile(file, samplePayload()));
    // Any read or write bit for group or others would make the masked value non-zero.
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0)
        << "the cache is the owner's alone";
    // JSON has no date type, so the script turns savedAt into seconds since 1 January 2001, the
    // format's own epoch. The sample's 1000.25 must come back with its fraction.
    const QByteArray out = python(QStringLiteral(R"(
import plistlib, sys, json, datetime
d = plistlib.load(open(sys.argv[1], 'rb'))
ref = datetime.datetime(2001, 1, 1)
d['savedAt'] = (d['savedAt'] - ref).total_seconds()
print(json.dumps(d, sort_keys=True, ensure_ascii=False))
)"), {file});
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    ASSERT_FALSE(o.isEmpty()) << out.toStdString();
    EXPECT_EQ(o["savedAt"].toDouble(), 1000.25);
    const QJsonArray entries = o["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    // name keeps its case, while nameNoExt is stored in lower case.
    EXPECT_EQ(entries[1].toObject(), (QJsonObject{{"path", "/home/me/Docs/Über.txt"}, {"name", "Über.txt"},
                                                 {"nameNoExt", "über"}, {"ext", "txt"}, {"modDate", -4.25}, {"isDir", false}}));
    EXPECT_EQ(entries[2].toObject()["isDir"], true);
    EXPECT_EQ(o["dirPaths"].toArray(), QJsonArray({"/home/me/Docs"}));
    EXPECT_EQ(o["fileCounts"].toArray(), QJsonArray({3}));
    EXPECT_EQ(o["depthOverrides"].toObject(), (QJsonObject{{"/home/me/Docs", 2}}));
    EXPECT_EQ(o["subdirTrees"].toObject()["/home/me/Docs"].toArray()[1].toObject(),
              (QJsonObject{{"path", "/home/me/Docs/private"}, {"depth", 1}, {"isIndexedRoot", false},
                           {"isExcluded", true}, {"isManuallyExcluded", true}}));
}

TEST(FileIndexCache, WeReadWhatPlistlibWrites) {
    QTemporaryDir dir;
    const QString file = dir.filePath("file-index.cache");
    // plistlib shares equal objects, writes the root first and picks its own integer widths.
    python(QStringLiteral(R"(
import plistlib, sys, datetime
entries = [{'path': '/r/a%d.txt' % i, 'name': 'a%d.txt' % i, 'nameNoExt': 'a%d' % i, 'ext': 'txt',
            'modDate': float(i), 'isDir': False} for i in range(300)]
entries.append({'path': '/r/Ordner', 'name': 'Ordner', 'nameNoExt': 'ordner', 'ext': '', 'modDate': 1e9, 'isDir': True})
d = {'entries': entries, 'dirPaths': ['/r'], 'excludedComponents': ['.git'],
     'savedAt': datetime.datetime(2001, 1, 1) + datetime.timedelta(seconds=86400), 'fileCounts': [301, 70000]}
if sys.argv[2] == 'full':
    d['excludedPaths'] = ['/r/x']
    d['depthOverrides'] = {'/r': 3}
    d['subdirTrees'] = {'/r': [{'path': '/r/Ordner', 'depth': 1, 'isIndexedRoot': False, 'isExcluded': False,
                                 'isManuallyExcluded': False}]}
plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)"), {file, "full"});
    auto p = FileIndexCacheCodec::readFile(file);
    ASSERT_TRUE(p);
    // 300 generated files and then the folder, which is therefore at index 300.
    ASSERT_EQ(p->entries->size(), 301u);
    EXPECT_EQ(p->entries->entry(300), (FileIndexEntry{"/r/Ordner", "Ordner", "ordner", "", 1e9, true}));
    EXPECT_EQ(p->entries->entry(7), makeEntry("/r/a7.txt", 7));
    // The script sets the date one day after the 2001 epoch: 24 × 3600 = 86400 seconds.
    EXPECT_EQ(p->savedAt, 86400.0);
    // 70000 doesn't fit in two bytes, so the reader has to cope with integers of different widths
    // in one array. The counts are taken as written and not compared with the number of entries or
    // roots.
    EXPECT_EQ(p->fileCounts, (QList<qint64>{301, 70000}));
    EXPECT_EQ(p->depthOverrides, (QMap<QString, int>{{"/r", 3}}));
    ASSERT_TRUE(p->subdirTrees);
    EXPECT_EQ(p->subdirTrees->value("/r").size(), 1);

    // Overwrites the same file with only the five required keys. This script doesn't look at
    // sys.argv[2], so the file is its only argument.
    python(QStringLiteral(R"(
import plistlib, sys, datetime
d = {'entries': [], 'dirPaths': ['/r'], 'excludedComponents': [], 'savedAt': datetime.datetime(2002, 1, 1), 'fileCounts': []}
plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)"), {file});
    p = FileIndexCacheCodec::readFile(file);
    ASSERT_TRUE(p) << "the optional keys may be absent";
    // Absent keys must come back as empty optionals, not as empty containers, so that \"not
    // stored\" stays distinct from \"stored as empty\".
    EXPECT_FALSE(p->excludedPaths);
    EXPECT_FALSE(p->depthOverrides);
    EXPECT_FALSE(p->subdirTrees);
}

TEST(FileIndexCache, DamagedFilesAreRefused) {
    const QByteArray good = encoded(samplePayload());
    ASSERT_TRUE(FileIndexCacheCodec::decode(good));
    // Changes a copy, so each case starts from the intact bytes.
    auto with = [&good](std::function<void(QByteArray&)> change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    // A binary property list ends with a 32-byte trailer. Byte 6 holds the offset size, byte 7 the
    // reference size, and then three big-endian 8-byte numbers follow: object count, top object
    // and start of the offset table. Bytes 23 and 31 are thus the lowest bytes of the last two,
    // while byte 8 is the highest of the count.
    const qsizetype trailer = good.size() - 32;
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a property list", "hello world, this is not a binary property list at all"},
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(8)},
        {"top object out of range", with([&](QByteArray& b) { b[trailer + 23] = char(0xFF); })},
        {"offset table past the end", with([&](QByteArray& b) { b[trailer + 31] = char(0xFF); })},
        {"object count too large", with([&](QByteArray& b) { b[trailer + 8] = char(0x7F); })},
        {"reference size zero", with([&](QByteArray& b) { b[trailer + 7] = 0; })},
        {"offset size nine", with([&](QByteArray& b) { b[trailer + 6] = 9; })},
    };
    for (const Case& c : cases) EXPECT_FALSE(FileIndexCacheCodec::decode(c.bytes)) << c.label;

    // Every single-byte corruption is either refused or decoded; none crashes or reads out of bounds.
    for (qsizetype i = 8; i < good.size(); ++i) {
        // Starts after the 8-byte header and damages one byte at a time; XOR with a non-zero value
        // changes each byte for certain. The result is ignored because some changes, such as
        // another letter in a string, still leave a readable list.
        QByteArray b = good;
        b[i] = char(b[i] ^ 0xA5);
        (void)FileIndexCacheCodec::decode(b);
    }
}

TEST(FileIndexCache, CyclesAndWrongTypesAreRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath("c.cache");
    // A well-formed plist whose "entries" holds strings, and one whose array refers to itself.
    python(QStringLiteral(R"(
import plistlib, sys, datetime
d = {'entries': ['x'], 'dirPaths': ['/r'], 'excludedComponents': [], 'savedAt': datetime.datetime(2002, 1, 1), 'fileCounts': []}
plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)"), {file});
    // The file is a valid property list, so the refusal has to come from the check of the entries'
    // type, not from parsing.
    EXPECT_FALSE(FileIndexCacheCodec::readFile(file));

    // bplist with one array object whose only element is itself, used as "entries".
    QByteArray b("bplist00");
    // Objects are numbered in the order their offsets are listed: 0 is the dictionary, 1 to 5 the
    // keys, 6 the array holding itself, 7 the empty array and 8 the date.
    const int root = b.size();
    b += char(0xD5); // dict of 5
    for (int k = 1; k <= 5; ++k) b += char(k);
    // Values follow the order of the keys below: the first two refer to the array holding itself,
    // the next two to the empty array and the last to the date.
    b += char(6); b += char(6); b += char(7); b += char(7); b += char(8);
    const char* keys[] = {"entries", "dirPaths", "excludedComponents", "fileCounts", "savedAt"};
    QList<int> offsets = {root};
    for (const char* k : keys) {
        offsets.append(b.size());
        b += char(0x50 | int(strlen(k)));
        b += k;
    }
    offsets.append(b.size());
    b += char(0xA1); b += char(6); // array containing itself
    offsets.append(b.size());
    b += char(0xA0);               // empty array
    offsets.append(b.size());
    b += char(0x33); b += QByteArray(8, 0); // date
    const int table = b.size();
    // One byte per offset is enough, as the table starts at byte 86 and each object lies before
    // it.
    for (int o : offsets) b += char(o);
    QByteArray trailer(32, 0);
    // One-byte offsets and one-byte references, nine objects, object 0 on top and the table's
    // start. These must agree with the bytes laid out above, so adding an object means updating
    // the references too.
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(offsets.size());
    trailer[23] = 0;
    trailer[31] = char(table);
    b += trailer;
    EXPECT_FALSE(FileIndexCacheCodec::decode(b));
}

} // namespace
