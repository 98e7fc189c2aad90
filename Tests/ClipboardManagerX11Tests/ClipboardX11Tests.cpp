/*
 * Runs clipboard history and downloads pastes against a live X display, with a window manager and
 * a separate peer process as the program in front. Tests command the peer through lines on its
 * stdin and learn what it holds from lines on its stdout, which the fixture gathers over the whole
 * test. The fixture builds the history module but leaves it inactive, so a test about recording
 * has to start it before the copies it expects to see. Clipboard, focus and key events arrive
 * asynchronously; a step therefore waits for the effect of the one before it.
 */
#include "ClipboardManager/ClipboardManagerModule.h"
#include "Paste/PasteKeystroke.h"
#include "CommandPalette/DownloadsPaste/DownloadsPasteModule.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Linux/XcbSelectionReader.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"

#include "IncrOwner.h"
#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <QElapsedTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Encodes the same 40 by 30 picture in whichever format is asked for, so two results differ in
// their encoding and not in their pixels. That lets a test tell from the stored bytes which of two
// offered formats was taken.
QByteArray picture(const char* format) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The text serves as both preview and stored data, and a fresh UUID keeps two entries apart even
// when their texts are equal.
ClipboardEntry textEntry(const QByteArray& text) {
    return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, QString::fromUtf8(text), text,
                          std::nullopt, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc(), false, false);
}

// A window manager, the peer program in front, the real clipboard, key posting and window backends.
class ClipboardX11 : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still
    // follows, which is why it copes with a module that was never made.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(wm.start());
        peer.start(CLIPBOARD_PEER, {});
        ASSERT_TRUE(peer.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return output().contains("READY"); }, 5000));
        // Pastes go to the window in front, so the peer must be active before a test starts. The
        // result has two layers, and both are checked before the class name is read.
        ASSERT_TRUE(waitUntil([&] {
            auto active = windows->activeWindow();
            return active && *active && (*active)->className.contains("clipboard-peer", Qt::CaseInsensitive);
        }, 5000));
        QTest::qWait(200);
        // The module gets the very objects the tests hold, so a change made through the fixture's
        // pasteboard or keys is one the module sees too. Its history goes to the temporary folder.
        ClipboardManagerModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.baseFolder = folder.path();
        module = std::make_unique<ClipboardManagerModule>(s);
    }
    void TearDown() override {
        if (module) module->deactivate();
        // Ends the peer before the window manager it runs under, and waits so that the QProcess is
        // not destroyed with its child still running.
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(2000);
        }
        wm.stop();
    }
    // Reading from the process consumes the bytes, so they are appended to a buffer and the whole
    // of it is returned. Callers can then count or search earlier lines again.
    QByteArray output() {
        m_output += peer.readAllStandardOutput();
        return m_output;
    }
    // The peer reports its full text each time, in base64 so that line breaks in the text cannot
    // split a report. The last report wins; with none so far the result is a null string, which
    // also compares as empty.
    QString peerText() {
        QString last;
        for (const QByteArray& line : output().split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
        return last;
    }
    // The peer owns the clipboard with these formats; waits until our side has seen the change.
    void peerOwns(const Pasteboard::Item& item) {
        // Both starting values are taken before the command is sent, since a quick answer could
        // otherwise be counted as old and the wait would run out.
        const qint64 before = pasteboard->changeCount();
        QByteArray line = "own";
        // Base64 keeps spaces and line breaks in the data from breaking up the one-line command:
        // text/plain with "hi" is sent as " text/plain=aGk=".
        for (const auto& [type, bytes] : item) line += ' ' + type.toLatin1() + '=' + bytes.toBase64();
        const int owned = output().count("OWNED");
        peer.write(line + '\n');
        // Earlier OWNED lines stay in the buffer, so the count has to grow: a second call starts
        // from 1 and waits for 2. The peer's answer alone is not enough, because our own
        // connection may hear of the new owner later. A failed assertion leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(waitUntil([&] { return output().count("OWNED") > owned && pasteboard->changeCount() != before; }, 5000));
    }
    void clearPeer() {
        peer.write("clear\n");
        // Waits for an empty report, so that text from an earlier paste cannot satisfy the next
        // check.
        ASSERT_TRUE(waitUntil([&] { return peerText().isEmpty(); }, 3000));
    }
    // The monitor may still be null or not yet started when activate returns, hence the double
    // condition. Polling before this point would be too early.
    void startModule() {
        module->activate();
        ASSERT_TRUE(waitUntil([&] { return module->monitor() && module->monitor()->isStarted(); }, 5000));
    }

    OpenboxSession wm;
    QProcess peer;
    QByteArray m_output;
    QTemporaryDir folder;
    ClipboardConfig config;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    // Declared last and so destroyed first, while the temporary folder and the other members still
    // exist.
    std::unique_ptr<ClipboardManagerModule> module;
};

// The clipboard's owner is found through the X server, not guessed from the window in front: the peer's own window
// while the peer owns it, none while a program without a client window (as xclip) owns it.
TEST_F(ClipboardX11, TheClipboardOwnerIsTheProgramHoldingTheSelection) {
    peerOwns({{"text/plain", "from the peer"}});
    const auto owner = windows->clipboardOwnerWindow();
    ASSERT_TRUE(owner.has_value());
    const auto active = windows->activeWindow();
    ASSERT_TRUE(active && *active);
    EXPECT_EQ(*owner, (*active)->id) << "the peer's client window";

    // This process takes the clipboard with no window on screen, as a command-line tool does.
    const qint64 before = pasteboard->changeCount();
    pasteboard->setPlainText(QStringLiteral("from a shell"));
    ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() != before; }, 3000));
    EXPECT_EQ(windows->clipboardOwnerWindow(), std::nullopt);
}

// The reader other threads use lists the owner's formats as MIME types, takes whole transfers from another program,
// large ones included, reads text as UTF-8 and says when there is nothing to take.
TEST_F(ClipboardX11, TheThreadSafeReaderTakesWholeTransfers) {
    const auto reader = pasteboard->threadSafeReader();
    ASSERT_TRUE(reader);
    QByteArray large(10 << 20, Qt::Uninitialized);
    // Fills the buffer with changing values, so misplaced data shows up in the comparison: the
    // first three bytes are 0, 221 and 187, from 0, 7919 and 15838 shifted right by 3 and cut to
    // eight bits.
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 7919) >> 3);
    peerOwns({{"text/plain", "short \xc3\xa9"}, {"image/png", large}});
    QStringList types;
    QByteArray read, text;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        // The results are plain variables written on the worker. The main thread reads them only
        // after the join, so they need no lock.
        types = reader->types();
        read = reader->data(QStringLiteral("image/png"));
        text = reader->data(QStringLiteral("text/plain"));
        done = true;
    });
    // The main thread goes on with its events meanwhile, as the application's does.
    const bool finished = waitUntil([&] { return done.load(); }, 15000);
    // The join comes before the assertion: a fatal assertion returns from the test, and destroying
    // a thread that is still joinable ends the process. After a timeout this line still waits for
    // the worker.
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(types.contains("image/png") && types.contains("text/plain")) << types.join(' ').toStdString();
    EXPECT_EQ(types.count("text/plain"), 1) << "UTF8_STRING, STRING and TEXT are one format";
    // These names belong to the selection protocol or are X11 names for text, so they must not
    // appear among the MIME types.
    for (const char* protocol : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING"}) EXPECT_FALSE(types.contains(protocol)) << protocol;
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large);
    EXPECT_EQ(text, "short \xc3\xa9");
    EXPECT_TRUE(reader->data(QStringLiteral("image/gif")).isEmpty()) << "a format the owner does not offer gives nothing";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(XcbSelectionReader::readOnce({}, QStringLiteral("QUORLIN_NOBODY"), QStringLiteral("text/plain"), 2000), std::nullopt);
    // The limit lies below the 2000 passed to the call, so a reader that merely waited out its
    // time would fail here.
    EXPECT_LT(timer.elapsed(), 1500) << "a selection without an owner is answered at once";

    // An owner that sends in INCR chunks, as GTK programs do with large data.
    const QByteArray chunked = large.left(3 << 20);
    {
        // The inner block ends this owner before the next one claims the same selection name; its
        // destructor stops the serving thread and closes the connection.
        IncrOwner owner("QUORLIN_TEST_SELECTION", "image/png", chunked, 64 * 1024);
        ASSERT_TRUE(owner.waitUntilOwning());
        XcbSelectionReader incrReader({}, QStringLiteral("QUORLIN_TEST_SELECTION"));
        const auto incr = incrReader.read(QStringLiteral("image/png"));
        ASSERT_TRUE(incr.has_value());
        EXPECT_TRUE(*incr == chunked) << incr->size();
        // 3 MiB in pieces of 64 KiB is 3145728 / 65536 = 48. The empty piece that ends the
        // transfer is not counted, and the check stands before the second transfer because the
        // counter runs on.
        EXPECT_EQ(owner.chunksSent(), 48);
        EXPECT_EQ(incrReader.read(QStringLiteral("text/plain"), 2000), std::nullopt) << "a refused format";
        EXPECT_EQ(incrReader.read(QStringLiteral("image/png")), chunked) << "the connection serves a second transfer";
    }
    // Text offered only as Latin-1 STRING comes as UTF-8.
    IncrOwner latin("QUORLIN_TEST_SELECTION", "STRING", "caf\xe9", 64);
    // This owner refuses every target but STRING, so the text can only have come that way. The
    // single Latin-1 byte e9 must arrive as the two bytes c3 a9.
    ASSERT_TRUE(latin.waitUntilOwning());
    EXPECT_EQ(XcbSelectionReader::readOnce({}, QStringLiteral("QUORLIN_TEST_SELECTION"), QStringLiteral("text/plain")),
              QByteArray("caf\xc3\xa9"));
}

TEST_F(ClipboardX11, RecordsOtherProgramsCopiesAsSpecifiedAndSkipsPasswords) {
    startModule();
    auto& store = module->store();
    const auto poll = [&] { module->monitor()->poll(); };

    // The hint is offered next to ordinary text, so leaving the entry out has to depend on the
    // hint and not on a lack of readable text.
    peerOwns({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}});
    poll();
    // Copies are read over a connection of their own, off the main thread, one after the other: the password
    // manager's copy is done with once the next one is in.
    const QByteArray png = picture("PNG"), tiff = picture("TIFF");
    peerOwns({{"image/png", png}, {"image/tiff", tiff}});
    poll();
    ASSERT_TRUE(waitUntil([&] { return !module->monitor()->hasPendingLooks(); }, 5000));
    // Having no pending looks means that both copies have been dealt with. The single entry is
    // then the picture, and the check on its data shows that PNG was taken although TIFF was
    // offered too.
    ASSERT_EQ(store.entries().size(), 1) << "a password manager's copy is not recorded";
    EXPECT_EQ(store.entries()[0].contentType, ClipboardContentType::image);
    EXPECT_EQ(store.entries()[0].data(), png);

    QByteArray files;
    // Offers 25 files, of which 20 are to be kept: together with the picture that makes 21
    // entries. They go in one by one with the latest in front, so f20.txt is at index 0 and f21 to
    // f25 are absent.
    for (int i = 1; i <= 25; ++i) files += "file:///tmp/f" + QByteArray::number(i) + ".txt\r\n";
    peerOwns({{"text/uri-list", files}});
    poll();
    ASSERT_TRUE(waitUntil([&] { return store.entries().size() == 21; }, 5000));
    EXPECT_EQ(store.entries()[0].plainTextPreview, "f20.txt");

    peerOwns({{"text/rtf", "{\\rtf1\\ansi Rich {\\i words}}"}, {"text/plain", "Rich words"}});
    poll();
    // The entry count is no use as a signal here, so the wait watches for the front entry to
    // become rich text. Its preview comes from the plain words and not from the RTF markup.
    ASSERT_TRUE(waitUntil([&] { return store.entries()[0].contentType == ClipboardContentType::richText; }, 3000));
    EXPECT_EQ(store.entries()[0].plainTextPreview, "Rich words");

    const QByteArray big(70'000, 'q');
    peerOwns({{"text/plain", big}});
    poll();
    ASSERT_TRUE(waitUntil([&] { return store.entries()[0].data() == big; }, 5000)) << "a large text, in INCR chunks";
    // Deactivating and then waiting for the file work makes sure the writes are finished before
    // the disk is looked at. The large text must have a blob file named after its entry, and the
    // password must not be in the history file.
    module->deactivate();
    store.waitForFileWork();
    EXPECT_TRUE(QFile::exists(folder.filePath("clipboard_blobs/" + store.entries()[0].idText() + ".bin")));
    EXPECT_FALSE(readFileBytes(store.historyFilePath()).contains("hunter2"));
}

TEST_F(ClipboardX11, DirectAndReversePastesLandInTheFocusedWindow) {
    // Added oldest first, so the history reads alpha, beta, gamma. Number 2 is therefore beta, and
    // the reverse paste of 3 yields gamma, beta, alpha, joined by line breaks.
    for (const char* t : {"gamma", "beta", "alpha"}) module->store().add(textEntry(t));
    module->handleShortcut("clipboard.directPaste.2");
    ASSERT_TRUE(waitUntil([&] { return peerText() == "beta"; }, 5000)) << peerText().toStdString();
    clearPeer();
    module->handleShortcut("clipboard.pasteReverse.3");
    ASSERT_TRUE(waitUntil([&] { return peerText() == "gamma\nbeta\nalpha"; }, 5000)) << peerText().toStdString();
}

TEST_F(ClipboardX11, TheUsersClipboardComesBackUnlessTheyCopiedMeanwhile) {
    // With the order kept, number 2 names "from history" in both pastes below; were a pasted entry
    // moved to the front, the second paste would pick "users own".
    config.preserveOrderOnPaste = true;
    module->apply(config);
    startModule();
    module->store().add(textEntry("from history"));
    peerOwns({{"text/plain", "users own"}});
    module->monitor()->poll();
    // Once the peer's copy is recorded it is number 1 and pushes the older entry to number 2, so
    // the shortcut must wait for it.
    ASSERT_TRUE(waitUntil([&] { return module->store().entries().size() == 2; }, 5000));
    module->handleShortcut("clipboard.directPaste.2");
    ASSERT_TRUE(waitUntil([&] { return peerText() == "from history"; }, 5000));
    // Looks at the clipboard at about 1.2 s, before the restore is due, and then allows up to 2 s
    // more for the user's text to return.
    QTest::qWait(1200);
    EXPECT_EQ(pasteboard->plainText(), "from history") << "not before 1.5 s";
    ASSERT_TRUE(waitUntil([&] { return pasteboard->plainText() == "users own"; }, 2000));

    module->handleShortcut("clipboard.directPaste.2");
    // The peer was not cleared, so the second paste is added to the first and the text appears
    // twice in a row.
    ASSERT_TRUE(waitUntil([&] { return peerText().endsWith("from historyfrom history"); }, 5000));
    peerOwns({{"text/plain", "copied in between"}});
    // The wait of 1.8 s goes past the 1.5 s at which a restore would come. The newer copy must
    // still be there, because putting back the old content would destroy it.
    QTest::qWait(1800);
    EXPECT_EQ(pasteboard->plainText(), "copied in between");
}

TEST_F(ClipboardX11, APalettePasteReturnsToTheWindowActiveBeforeOurs) {
    // Kept in a variable because the shortcut name is built from this entry's id.
    const ClipboardEntry entry = textEntry("via palette");
    module->store().add(entry);
    QWidget ours;
    ours.setWindowTitle("Quorlin palette stand-in");
    ours.resize(300, 100);
    ours.show();
    ours.activateWindow();
    // Our window must really have taken the focus first. If the peer were still in front, the
    // paste would reach it without any switching back.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 5000));
    module->handleShortcut("clipboard.paste." + entry.idText());
    // Our window stays open: after the wait the paste re-activates the peer and lands there.
    ASSERT_TRUE(waitUntil([&] { return peerText() == "via palette"; }, 6000)) << peerText().toStdString();
}

TEST_F(ClipboardX11, DownloadsPasteTheNewestFilesOfTheFolder) {
    QTemporaryDir downloads;
    for (const char* name : {"first.pdf", "second.png", "third.zip"}) {
        writeFileBytes(downloads.filePath(name), name);
        QTest::qWait(20);
        QFile f(downloads.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Explicit times of 300, 200 and 100 seconds ago fix the order, with third.zip as the
        // newest, however fast the files are written.
        f.setFileTime(QDateTime::currentDateTime().addSecs(std::string(name) == "first.pdf" ? -300 : std::string(name) == "second.png" ? -200 : -100),
                      QFileDevice::FileModificationTime);
    }
    auto keystroke = std::make_shared<PasteKeystroke>(keys, windows);
    DownloadsPasteModule::Services s;
    s.pasteboard = pasteboard;
    // The callback holds its own shared pointer, so the keystroke object lives as long as the
    // module can call it.
    s.postPasteKeystroke = [keystroke] { keystroke->post(); };
    s.post = [](const QString& name) { NotificationCenter::shared().post(name); };
    s.downloadsFolder = downloads.path();
    DownloadsPasteModule downloadsModule(s);
    startModule();
    // Each paste silences the history until half a second after its start, and one resume ends any silence: the
    // next paste comes after that, as a person's next press does (one within the first paste's half second could
    // have its later writes recorded, once the first paste's resume has come between them).
    const auto silenceEnds = [&] { return waitUntil([&] { return !module->monitor()->isSuppressed; }, 5000); };
    downloadsModule.handleShortcut("downloads.paste.1");
    ASSERT_TRUE(waitUntil([&] { return peerText() == downloads.filePath("third.zip"); }, 5000)) << peerText().toStdString();
    ASSERT_TRUE(silenceEnds());
    clearPeer();
    downloadsModule.handleShortcut("downloads.pasteReverse.2");
    // Oldest first among the newest two: second.png, then third.zip, with nothing between the
    // paths.
    ASSERT_TRUE(waitUntil([&] { return peerText() == downloads.filePath("second.png") + downloads.filePath("third.zip"); }, 5000))
        << peerText().toStdString();
    ASSERT_TRUE(silenceEnds());
    // Polls only after the silence has ended, so a paste that was merely put off and not left out
    // would be recorded now.
    module->monitor()->poll();
    ASSERT_TRUE(waitUntil([&] { return !module->monitor()->hasPendingLooks(); }, 5000));
    EXPECT_TRUE(module->store().entries().isEmpty()) << "the pastes are not recorded";
    // The counterpart to the empty history above: an ordinary copy through the same module is
    // recorded, so the monitor was working.
    downloadsModule.copyDownloadToClipboard(downloads.filePath("first.pdf"), false);
    module->monitor()->poll();
    ASSERT_TRUE(waitUntil([&] { return module->store().entries().size() == 1; }, 5000)) << "a copy is";
    EXPECT_EQ(module->store().entries()[0].plainTextPreview, "first.pdf");
}

// A stock xterm types Ctrl+V and Ctrl+Shift+V as ^V. History and Downloads pastes reach it as the primary
// selection and Shift+Insert; the user's own selection comes back afterwards.
TEST_F(ClipboardX11, PastesIntoATerminalInsertTheText) {
    QTemporaryDir work;
    const QString typed = work.filePath("typed");
    writeFileBytes(work.filePath("report 1.pdf"), "pdf");
    QProcess terminal;
    // The shell takes one line per paste and writes them out with a bar between them. QString::arg
    // replaces %1 with the file's path and leaves the %s marks for printf. The sleep keeps the
    // terminal open while the selection is put back.
    terminal.start("xterm", {"-e", "sh", "-c", QString("read a; read b; printf '%s|%s' \"$a\" \"$b\" > %1; sleep 5").arg(typed)});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] {
        auto active = windows->activeWindow();
        return active && *active && (*active)->classInstance == QLatin1String("xterm");
    }, 15000));
    QTest::qWait(300);
    pasteboard->setPrimaryText("users selection");

    // The pasteboard is handed over as well here, since a terminal paste has to set the primary
    // selection.
    auto keystroke = std::make_shared<PasteKeystroke>(keys, windows, pasteboard);
    DownloadsPasteModule::Services s;
    s.pasteboard = pasteboard;
    s.postPasteKeystroke = [keystroke] { keystroke->post(); };
    s.post = [](const QString& name) { NotificationCenter::shared().post(name); };
    s.downloadsFolder = work.path();
    DownloadsPasteModule downloadsModule(s);
    module->store().add(textEntry("history words"));
    const auto enter = [&] {
        // Gives the paste time to arrive before Return ends the shell's read; a Return that came
        // too early would submit an empty line.
        QTest::qWait(400);
        ASSERT_TRUE(keys->postExactKeyStroke(KeyCode::returnKey, 0));
    };
    module->handleShortcut("clipboard.directPaste.1");
    enter();
    downloadsModule.handleShortcut("downloads.paste.1");
    enter();
    // The shell creates the file before printf fills it, so existence alone would let the test
    // read it empty.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(typed) && !readFileBytes(typed).isEmpty(); }, 5000));
    // The history text arrives as it is, while the path with its space arrives in single quotes,
    // as one word for a shell.
    EXPECT_EQ(QString::fromUtf8(readFileBytes(typed)), "history words|'" + work.filePath("report 1.pdf") + "'");
    EXPECT_TRUE(waitUntil([&] { return pasteboard->primaryText() == "users selection"; }, 3000));
    terminal.kill();
    terminal.waitForFinished(2000);
}

} // namespace
