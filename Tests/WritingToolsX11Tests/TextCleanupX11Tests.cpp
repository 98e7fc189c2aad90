// The selection clean-up through its real shortcut on the test's own display with openbox: in the clipboard
// peer's text window (Ctrl+C, Ctrl+V, the peer's own clipboard back) and in xterm (its primary selection and
// Shift+Insert).
#include "WritingTools/TextCleanupModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Terminals.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Support/QtPrinters.h"
#include "Support/OpenboxSession.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "X11Person.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray picture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TextCleanupX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(wm.start());
        TextCleanupModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.isTerminal = Terminals::isTerminal;
        s.rules = [] { return TextCleanupConfig(); };
        s.hud = &hud;
        s.post = [this](const QString& name) { posted.append(name); };
        module = std::make_unique<TextCleanupModule>(s);
        manager.start([this](const QString& id) { registry.executeHandler(id); },
                      [this](const QString& id) { registry.executeKeyUpHandler(id); });
        registry.setCarbonHotkeyManager(&manager);
        for (const ShortcutBinding& binding : module->registerShortcuts())
            registry.registerBinding(binding, [this, id = binding.id] { module->handleShortcut(id); });
    }
    void TearDown() override {
        manager.stop();
        for (QProcess* p : {&peer, &terminal})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        wm.stop();
    }
    void startPeer() {
        peer.start(QStringLiteral(CLIPBOARD_PEER), {});
        ASSERT_TRUE(peer.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return output().contains("READY"); }, 5000));
        ASSERT_TRUE(waitForActive("clipboard-peer"));
    }
    bool waitForActive(const QString& className) {
        return waitUntil([&] {
            auto active = windows->activeWindow();
            return active && *active && (*active)->className.contains(className, Qt::CaseInsensitive);
        }, 15000);
    }
    QByteArray output() {
        m_output += peer.readAllStandardOutput();
        return m_output;
    }
    QString peerText() {
        QString last;
        for (const QByteArray& line : output().split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
        return last;
    }
    void peerOwns(const Pasteboard::Item& item) {
        const qint64 before = pasteboard->changeCount();
        QByteArray line = "own";
        for (const auto& [type, bytes] : item) line += ' ' + type.toLatin1() + '=' + bytes.toBase64();
        const int owned = int(output().count("OWNED"));
        peer.write(line + '\n');
        ASSERT_TRUE(waitUntil([&] { return output().count("OWNED") > owned && pasteboard->changeCount() != before; }, 5000));
    }
    void pressShortcut() { person.chord({Keysym::controlL, Keysym::altL, Keysym::shiftL, Keysym::letterC}); }

    OpenboxSession wm;
    QProcess peer, terminal;
    QByteArray m_output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<X11GlobalHotKeys> hotKeys = std::make_shared<X11GlobalHotKeys>();
    CarbonHotkeyManager manager{hotKeys, keys};
    ShortcutRegistry registry;
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    QStringList posted;
    std::unique_ptr<TextCleanupModule> module;
    X11Person person;
};

TEST_F(TextCleanupX11, TheShortcutCleansThePeersSelectionAndGivesItsPictureBack) {
    startPeer();
    const QByteArray png = picture();
    peerOwns({{"image/png", png}});
    const QString decorated = QString::fromUtf16(u"\u201CHi\u201D \u2014 it\u2019s\u2026");
    peer.write("select " + decorated.toUtf8().toBase64() + '\n');
    ASSERT_TRUE(waitUntil([&] { return peerText() == decorated; }, 5000));
    pressShortcut();
    ASSERT_TRUE(waitUntil([&] { return peerText() == "\"Hi\" - it's..."; }, 5000)) << peerText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2; }, 3000));
    EXPECT_EQ(pasteboard->data("image/png"), png);
    EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Fixed 5 characters: quotes, dashes, ellipses");
    EXPECT_EQ(posted, (QStringList{"com.quorlin.clipboardMonitor.suppress", "com.quorlin.clipboardMonitor.resume"}));
}

TEST_F(TextCleanupX11, InXtermTheSelectionIsThePrimaryOneAndGoesBackByShiftInsert) {
    QTemporaryDir dir;
    const QString typed = dir.filePath("typed");
    const QString interrupted = dir.filePath("interrupted");
    pasteboard->setPlainText("the user's clipboard");
    // The application held the primary selection before (as after an earlier clean-up): the terminal's newer one
    // is what counts, also before the application has heard it lost its own.
    pasteboard->setPrimaryText("held before");
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsSelection());
    // The first line is selected below; the job records an interrupt and the line it reads.
    terminal.start("xterm", {"-geometry", "60x8+40+40", "-e", "sh", "-c",
                             QStringLiteral("trap 'echo INT > %1' INT; echo 'a  b'; read line; printf '%s' \"$line\" > %2; sleep 5")
                                 .arg(interrupted, typed)});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    ASSERT_TRUE(waitForActive("xterm"));
    waitUntil([] { return false; }, 400);
    const auto active = windows->activeWindow();
    ASSERT_TRUE(active && *active);
    xcb_connection_t* c = person.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t((*active)->id), root, 0, 0), nullptr),
        &std::free);
    ASSERT_TRUE(origin);
    person.click(origin->dst_x + 12, origin->dst_y + 6, 3); // a triple click selects the first line
    ASSERT_TRUE(waitUntil([&] { return windows->ownsPrimarySelection((*active)->id); }, 3000));
    pressShortcut();
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2; }, 5000)) << posted.join(", ").toStdString();
    person.tap(Keysym::returnKey); // ends the job's read when the pasted line brought no line feed
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(typed); }, 5000));
    EXPECT_EQ(readFileBytes(typed), "a b");
    EXPECT_FALSE(QFile::exists(interrupted)); // no Ctrl+C went to the terminal
    EXPECT_EQ(pasteboard->plainText(), "the user's clipboard");
    EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Fixed 1 character: spaces");
}

} // namespace
