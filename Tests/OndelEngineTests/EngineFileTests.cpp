// The engine's own files when they do not read as what the engine writes (cut short, other bytes, the wrong shape,
// nested past the parser, a FIFO, a link to an endless device, a huge file): set aside beside themselves, with a
// log line, before the history or vocabulary starts anew; never written over.
#include "ondel/Annotate/CaptureLeftover.h"
#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"
#include "ondel/History.h"
#include "ondel/Vocabulary.h"

#include "EngineProcess.h"

#include "Support/ExpectedLog.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <functional>
#include <memory>

using namespace ondel;

namespace {

const QString filesCategory = QStringLiteral("com.quorlin.ondel.Files");

// The stamps are now, one second ago and two seconds ago, so a prune by month drops none of them.
// They differ between calls, so a test that compares bytes must keep one result.
QByteArray threeEntries() {
    QJsonArray entries;
    for (int i = 0; i < 3; ++i)
        entries.append(QJsonObject{{"timestamp_ms", QDateTime::currentMSecsSinceEpoch() - 1000 * i},
                                   {"raw_text", QStringLiteral("dictation number %1 of three").arg(i)},
                                   {"final_text", QStringLiteral("Dictation number %1 of three.").arg(i)},
                                   {"application", "Mail"}, {"audio_ms", 2400}});
    return QJsonDocument(QJsonObject{{"entries", entries}}).toJson();
}

// bounded(256) gives 0 to 255, so every byte value can occur. The generator is not seeded here:
// each run tries other bytes.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// What stands in the file's place; `bytes` is what a copy set aside must hold (for a plain file).
struct Broken {
    const char* label;
    // Puts the broken file at the path and returns false when it could not be made. A FIFO is
    // handed out through the second argument, so that it stays held after the call and the test
    // can ask whether anything waited on it.
    std::function<bool(const QString&, std::unique_ptr<HeldFifo>&)> place;
    // Empty for the special and the huge files, whose contents are not compared.
    std::optional<QByteArray> bytes;
};

QList<Broken> brokenHistories() {
    // The returned function captures the bytes by value, because it is called after this
    // function's locals are gone.
    const auto plain = [](const QByteArray& bytes) {
        return [bytes](const QString& path, std::unique_ptr<HeldFifo>&) {
            writeFileBytes(path, bytes);
            return true;
        };
    };
    // 300 bytes hold the first entry whole and end inside the second, so the text has good data in
    // front but no closing brackets.
    const QByteArray cut = threeEntries().left(300);
    // Drawn once, since the bytes written and the bytes expected in the copy must be the same.
    const QByteArray random = randomBytes(2000);
    const QByteArray wrongShape = R"({"entries":"x"})";
    // The brackets balance, so this is well-formed JSON: its depth is the one thing wrong with it.
    const QByteArray deep = "{\"entries\":" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
    // This one parses and its entries are a list; it fails on the missing raw_text of a single
    // entry.
    const QByteArray entryWithoutText = R"({"entries":[{"timestamp_ms":1,"final_text":"x"}]})";
    return {
        {"cut to 300 bytes", plain(cut), cut},
        {"random bytes", plain(random), random},
        {"entries not a list", plain(wrongShape), wrongShape},
        {"200,000 deep", plain(deep), deep},
        {"an entry without its raw text", plain(entryWithoutText), entryWithoutText},
        {"a FIFO", [](const QString& path, std::unique_ptr<HeldFifo>& fifo) {
             fifo = std::make_unique<HeldFifo>(path);
             return fifo->made();
         }, std::nullopt},
        {"a link to a zero device", [](const QString& path, std::unique_ptr<HeldFifo>&) { return makeEndlessFile(path); }, std::nullopt},
        {"257 MB", [](const QString& path, std::unique_ptr<HeldFifo>&) { return makeSparseFile(path, 257 << 20); }, std::nullopt},
    };
}

QStringList setAside(const QTemporaryDir& dir, const QString& name) {
    // QDir::System is needed to list a FIFO or a link to a device. With AllEntries alone those two
    // cases would seem to have left nothing set aside.
    return QDir(dir.path()).entryList({name + ".corrupt-*"}, QDir::AllEntries | QDir::System);
}

TEST(OndelBrokenFiles, AHistoryThatDoesNotReadIsSetAsideBeforeTheNewEntryStartsItAnew) {
    for (const Broken& c : brokenHistories()) {
        SCOPED_TRACE(c.label);
        const ExpectedLog setAsideLog(filesCategory, QStringLiteral("history.json could not be read"), QtWarningMsg);
        QTemporaryDir dir;
        const QString file = dir.filePath("history.json");
        // Declared after the folder, so it is destroyed before the folder is removed.
        std::unique_ptr<HeldFifo> fifo;
        ASSERT_TRUE(c.place(file, fifo));
        History history(file);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The entry's own time is also the time given for the retention, so its age is zero and
        // the month cannot drop it.
        ASSERT_TRUE(history.append({now, "ten", "Ten", std::nullopt, 900}, HistoryRetention::month, now));
        if (fifo) {
            // Opening a FIFO for reading normally blocks until a writer comes, so the file's kind
            // has to be found out before its contents are read.
            EXPECT_FALSE(fifo->released()) << "the read waited on the FIFO";
        }

        const QJsonArray entries = QJsonDocument::fromJson(readFileBytes(file)).object().value("entries").toArray();
        // One entry, the new one: even the cut file's whole first entry is not carried over, it
        // remains in the copy.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].toObject().value("final_text"), "Ten");
        const QStringList aside = setAside(dir, "history.json");
        ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(", ").toStdString();
        // Reading back a FIFO might block and the zero device never ends, so for those the name of
        // the copy is all that is checked.
        if (c.bytes) {
            EXPECT_EQ(readFileBytes(dir.filePath(aside[0])), *c.bytes) << "the copy is the file as it was";
        }
        // With the FIFO and the link this shows that the new history replaced them and was not
        // written through them.
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
}

TEST(OndelBrokenFiles, AHistoryThatReadsIsKeptAndAppendedTo) {
    QTemporaryDir dir;
    const QString file = dir.filePath("history.json");
    writeFileBytes(file, threeEntries());
    History history(file);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(history.append({now, "ten", "Ten", std::nullopt, 900}, HistoryRetention::month, now));
    // Three old entries and the new one: a readable file loses nothing to the append.
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(file)).object().value("entries").toArray().size(), 4);
    EXPECT_TRUE(setAside(dir, "history.json").isEmpty());
}

// When the name it would take is held (a non-empty folder of that name for the next seconds), nothing is written.
TEST(OndelBrokenFiles, AFileThatCannotBeSetAsideIsNotWrittenOver) {
    const ExpectedLog kept(filesCategory, QStringLiteral("nor set aside"));
    QTemporaryDir dir;
    const QByteArray cut = threeEntries().left(300);
    // The same cut history text serves for both names, since JSON without its end fails to parse
    // whatever it was meant to hold.
    for (const char* name : {"history.json", "vocabulary.json"}) writeFileBytes(dir.filePath(name), cut);
    // The suffix is the time in seconds: begun at second 1000, the loop takes the names for 1000
    // to 1004. The bound is read anew each round, so a slow loop takes later names too. The calls
    // below must run within these seconds, or they would find a free name.
    for (qint64 t = QDateTime::currentSecsSinceEpoch(); t < QDateTime::currentSecsSinceEpoch() + 5; ++t)
        for (const char* name : {"history.json", "vocabulary.json"})
            writeFileBytes(dir.filePath(QStringLiteral("%1.corrupt-%2/keep").arg(name).arg(t)), "x");

    History history(dir.filePath("history.json"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_FALSE(history.append({now, "ten", "Ten", std::nullopt, 900}, HistoryRetention::month, now));
    // Pruning rewrites the file as well, so it has to refuse just as the append does.
    EXPECT_FALSE(history.prune(HistoryRetention::day, now));
    Vocabulary vocabulary(dir.filePath("vocabulary.json"));
    EXPECT_FALSE(vocabulary.add({"Ten", {}}));
    for (const char* name : {"history.json", "vocabulary.json"}) EXPECT_EQ(readFileBytes(dir.filePath(name)), cut) << name;
}

TEST(OndelBrokenFiles, AVocabularyCutMidTermIsSetAsideBeforeTheAddedTermStartsItAnew) {
    const ExpectedLog setAsideLog(filesCategory, QStringLiteral("vocabulary.json could not be read"), QtWarningMsg);
    QTemporaryDir dir;
    const QString file = dir.filePath("vocabulary.json");
    const QByteArray whole = R"({"entries": [{"term": "GitHub", "sounds_like": ["get hub"]}, {"term": "Kubernetes", "sounds_like": []}]})";
    // Keeps the text up to "Kub", inside a string; the GitHub term before it is complete.
    const QByteArray cut = whole.left(whole.indexOf("Kuber") + 3);
    writeFileBytes(file, cut);
    Vocabulary vocabulary(file);
    // The complete GitHub term is not salvaged: a file that fails to parse counts as empty as a
    // whole.
    EXPECT_TRUE(vocabulary.terms().isEmpty());
    ASSERT_TRUE(vocabulary.add({"Ten", {}}));
    // A second object reads the file from disk, so this checks what was saved and not what the
    // first one holds in memory.
    EXPECT_EQ(Vocabulary(file).terms(), (QList<VocabularyTerm>{{"Ten", {}}}));
    const QStringList aside = setAside(dir, "vocabulary.json");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFileBytes(dir.filePath(aside[0])), cut);

    // One whose terms are of the wrong shape would lose them at the next save just the same.
    const ExpectedLog secondSetAside(filesCategory, QStringLiteral("vocabulary.json could not be read"), QtWarningMsg);
    // A folder of its own, so that the copy made above is not counted here.
    QTemporaryDir other;
    writeFileBytes(other.filePath("vocabulary.json"), R"({"entries": [{"term": 7}]})");
    // Nothing is added this time: loading the terms is enough to have the file set aside, without
    // waiting for a save.
    EXPECT_TRUE(Vocabulary(other.filePath("vocabulary.json")).terms().isEmpty());
    EXPECT_EQ(setAside(other, "vocabulary.json").size(), 1);
}

TEST(OndelBrokenFiles, SettingsThatDoNotReadAreSetAsideAndTheDefaultsSaved) {
    const ExpectedLog setAsideLog(filesCategory, QStringLiteral("settings.json could not be read"), QtWarningMsg);
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.json");
    writeFileBytes(file, R"({"history_retention": "day", "sound_eff)");
    EngineSettings settings(file);
    // The "day" stands whole before the cut, so getting month shows that the default is used and
    // not a part of the broken file.
    EXPECT_EQ(settings.historyRetention(), HistoryRetention::month);
    // Checked before anything is saved: the copy is made on loading, so the save below finds the
    // name free.
    ASSERT_EQ(setAside(dir, "settings.json").size(), 1);
    EXPECT_TRUE(settings.setSelectedModel("sphinx_en_us"));
    EXPECT_TRUE(QFileInfo(file).isFile());
}

// The engine alone with a FIFO or an endless link as its history: it opens its port and ends on SIGTERM.
TEST(OndelBrokenFiles, TheEngineStartsAndEndsWithASpecialFileAsItsHistory) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to a zero device");
        EngineProcess engine(EngineProcess::Options{.soundServer = false});
        std::unique_ptr<HeldFifo> held;
        // The file must be in place before the engine starts, because the start is what reads it.
        if (fifo) held = std::make_unique<HeldFifo>(engine.file("history.json"));
        else ASSERT_TRUE(makeEndlessFile(engine.file("history.json")));
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        // Exit status 0 means the engine handled the signal and ended by itself; one stuck in a
        // read could not.
        EXPECT_EQ(engine.terminate(), 0);
        const QString log = engine.log();
        EXPECT_TRUE(log.contains("history.json could not be read (not a regular file); it was set aside as history.json.corrupt-"))
            << log.toStdString();
        // exists() follows links and the zero device exists, so a link left in place would fail
        // this too. With no dictation made, no new history is expected.
        EXPECT_FALSE(QFileInfo::exists(engine.file("history.json")));
        if (held) {
            EXPECT_FALSE(held->released()) << "the engine waited on the FIFO";
        }
    }
}

// The note of a capture under way is read at the engine's start: a FIFO in its place is removed, never waited on.
TEST(OndelBrokenFiles, ACaptureNoteThatIsAFifoIsRemovedUnread) {
    QTemporaryDir dir;
    const QString note = dir.filePath("capture.json");
    HeldFifo fifo(note);
    ASSERT_TRUE(fifo.made());
    // Unlike a history, the note is not set aside under another name but removed.
    CaptureLeftover::tidy(note);
    EXPECT_FALSE(QFileInfo::exists(note));
    EXPECT_FALSE(fifo.released()) << "the start waited on the FIFO";
}

} // namespace
