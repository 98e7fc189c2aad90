/*
 * Saves fake mouse memory through M801Backup::save into temporary folders, then checks what is on
 * disk: name, permissions, text layout, pruning and failures. answersOf turns a FakeM801 into the
 * block-to-answer map that save takes, and instant supplies a fixed UTC time, so names and
 * contents can be compared exactly. The millisecond is part of the file name, so it decides
 * whether two saves in one folder get separate files or clash.
 */
#include "MouseDevices/M801Backup.h"
#include "Support/FakeM801.h"
#include "Support/TestFolders.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace M801Protocol;

namespace {

// The whole answers of every known block, as a read hands them over.
BlockMap answersOf(const FakeM801& mouse) {
    BlockMap raw;
    for (const Block& b : knownBlocks()) {
        // An 8-byte header comes before the data. The address goes low byte first, and byte 5
        // keeps its zero. The two bytes 11 22 at 1094 (0x0446) become 02 08 46 04 02 00 fa fa 11
        // 22, the response_hex that FileLayout expects.
        QByteArray a(8, '\0');
        a[0] = char(reportId(b));
        a[1] = 0x08;
        a[2] = char(b.address & 0xFF);
        a[3] = char(b.address >> 8);
        a[4] = char(b.length);
        a[6] = a[7] = char(0xFA);
        raw.insert(b, a + mouse.bytes(b.address, b.length));
    }
    return raw;
}

QDateTime instant(int ms = 678) { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, ms), Qt::UTC); }

} // namespace

TEST(M801Backup, FileLayout) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Quorlin/Backups/Mouse");
    const auto saved = M801Backup::save(folder, answersOf(FakeM801()), instant(), 0x0003'0007);
    ASSERT_TRUE(saved) << saved.error().description().toStdString();
    // The name carries the milliseconds, while created_utc inside the file stops at whole seconds.
    EXPECT_EQ(*saved, folder + "/m801-20250102T030405.678Z.json");
    EXPECT_EQ(fileMode(*saved), 0600);

    const QByteArray text = readFileBytes(*saved);
    ASSERT_TRUE(text.endsWith("}\n"));
    // Dropping the final newline first keeps split from adding an empty last line. The 89 lines
    // are 8 opening lines, 79 blocks and 2 closing lines, so block n is on line n + 8.
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 89);
    EXPECT_EQ(lines[0], "{");
    EXPECT_EQ(lines[1], "  \"format\": \"m801-known-blocks-v1\",");
    EXPECT_EQ(lines[2], "  \"created_utc\": \"2025-01-02T03:04:05Z\",");
    EXPECT_EQ(lines[3], "  \"vendor_id\": 1241,");
    EXPECT_EQ(lines[4], "  \"product_id\": 64600,");
    EXPECT_EQ(lines[5], "  \"registry_id\": 196615,");
    EXPECT_EQ(lines[6], "  \"complete_eeprom\": false,");
    EXPECT_EQ(lines[7], "  \"blocks\": [");
    EXPECT_EQ(lines[9], "    {\"kind\":\"rgb_global\",\"profile\":-1,\"button\":-1,\"address\":1094,\"report_id\":2,\"length\":2,"
                        "\"data_hex\":\"1122\",\"response_hex\":\"020846040200fafa1122\"},");
    EXPECT_TRUE(lines[12].startsWith("    {\"kind\":\"dpi_stages\",\"profile\":0,\"button\":-1,\"address\":66,\"report_id\":3,\"length\":32,"));
    EXPECT_TRUE(lines[86].startsWith("    {\"kind\":\"button\",\"profile\":4,\"button\":23,"));
    EXPECT_TRUE(lines[86].endsWith("\"}")); // the last object has no comma
    EXPECT_EQ(lines[87], "  ]");
    EXPECT_EQ(lines[88], "}");

    // It is JSON, and every block's digits are its data and its whole answer.
    const QJsonObject doc = QJsonDocument::fromJson(text).object();
    const QJsonArray blocks = doc.value("blocks").toArray();
    ASSERT_EQ(blocks.size(), 79);
    const QJsonObject dpi = blocks[4].toObject();
    // Two hex digits per byte: 32 data bytes give 64, and the 8-byte header brings the answer to
    // 80.
    EXPECT_EQ(dpi.value("data_hex").toString().size(), 64);
    EXPECT_EQ(dpi.value("response_hex").toString().size(), 80);
    EXPECT_EQ(blocks[78].toObject().value("data_hex").toString(), "8c000000");
}

TEST(M801Backup, KeepsTheNewestTenAndUnrelatedFiles) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Mouse");
    const BlockMap raw = answersOf(FakeM801());
    // Milliseconds 0 to 9 fill the folder to its limit of ten, so the later save at 10 has to push
    // out .000.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(M801Backup::save(folder, raw, instant(i), 0));
    writeFileBytes(folder + "/notes.txt", "mine");
    writeFileBytes(folder + "/m801-notes.txt", "mine too");
    ASSERT_TRUE(M801Backup::save(folder, raw, instant(10), 0));

    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Ten backups plus two text files. m801-notes.txt shares the backups' prefix, which shows that
    // the prefix alone does not get a file deleted.
    EXPECT_EQ(names.size(), 12);
    EXPECT_FALSE(names.contains("m801-20250102T030405.000Z.json")); // the oldest
    EXPECT_TRUE(names.contains("m801-20250102T030405.001Z.json"));
    EXPECT_TRUE(names.contains("m801-20250102T030405.010Z.json"));
    EXPECT_TRUE(names.contains("notes.txt"));
    EXPECT_TRUE(names.contains("m801-notes.txt"));
}

TEST(M801Backup, ANameClashChangesNothing) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Mouse");
    const QString clash = folder + "/" + M801Backup::fileName(instant());
    // The same instant yields the same name, so save meets an existing file and must fail without
    // overwriting it.
    writeFileBytes(clash, "earlier");
    const auto saved = M801Backup::save(folder, answersOf(FakeM801()), instant(), 0);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().description().contains(clash));
    EXPECT_EQ(readFileBytes(clash), "earlier");
}

TEST(M801Backup, AFolderThatCannotBeMadeFails) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("Backups"), "a file where the folder goes");
    const auto saved = M801Backup::save(dir.filePath("Backups/Mouse"), answersOf(FakeM801()), instant(), 0);
    EXPECT_FALSE(saved);
}
