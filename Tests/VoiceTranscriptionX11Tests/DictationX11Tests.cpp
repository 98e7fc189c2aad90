#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/TranscriptionDelivery.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "Paste/PasteKeystroke.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"

#include "Support/FakeOndelEngine.h"
#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

namespace {

constexpr quint32 controlL = 0xffe3, altL = 0xffe9, letterD = 0x64, escapeKey = 0xff1b;
constexpr quint16 keyD = 2; // the stored key code of D

// A person at the keyboard: keys go down and up through XTEST, with the pauses a hand makes.
class Keyboard {
public:
    Keyboard() : m_c(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_c)) {}
    ~Keyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    void down(quint32 keysym) { fake(XCB_KEY_PRESS, keysym); }
    void up(quint32 keysym) { fake(XCB_KEY_RELEASE, keysym); }
    void pressShortcut() {
        down(controlL);
        down(altL);
        down(letterD);
    }
    void releaseShortcut() {
        up(letterD);
        up(altL);
        up(controlL);
    }
    void tapShortcut() {
        pressShortcut();
        QThread::msleep(80);
        releaseShortcut();
    }
    void tap(quint32 keysym) {
        down(keysym);
        QThread::msleep(80);
        up(keysym);
    }

private:
    void fake(quint8 type, quint32 keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_test_fake_input(m_c, type, codes ? codes[0] : 0, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(codes);
        xcb_aux_sync(m_c);
    }
    static void xcb_aux_sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_key_symbols_t* m_symbols;
};

QByteArray picture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// openbox, the clipboard peer in front, the real clipboard, hot keys and key posting; the dictation module on an
// engine that runs (a sleeping stand-in, healthy through the fake engine's port), wired as the coordinator does.
class DictationX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(wm.start());
        peer.start(QStringLiteral(CLIPBOARD_PEER), {});
        ASSERT_TRUE(peer.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return output().contains("READY"); }, 5000));
        ASSERT_TRUE(waitUntil([&] {
            auto active = windows->activeWindow();
            return active && *active && (*active)->className.contains("clipboard-peer", Qt::CaseInsensitive);
        }, 5000));

        engine = std::make_unique<OndelEngine>(standInOndelEngineOptions(temporary.filePath("ondel"), temporary.filePath("Ondel"), client));

        TranscriptionDelivery::Services delivery;
        delivery.pasteboard = pasteboard;
        auto keystroke = std::make_shared<PasteKeystroke>(keys, windows, pasteboard);
        delivery.postPasteKeystroke = [keystroke] { keystroke->post(); };
        transcriptDelivery = std::make_unique<TranscriptionDelivery>(delivery);

        manager.start([this](const QString& id) { registry.executeHandler(id); },
                      [this](const QString& id) { registry.executeKeyUpHandler(id); });
        registry.setCarbonHotkeyManager(&manager);
    }
    void TearDown() override {
        if (module) module->deactivate();
        module.reset();
        manager.stop();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(2000);
        }
        wm.stop();
    }

    void startModule(TranscriptionShortcutMode mode) {
        VoiceTranscriptionModule::Services services;
        services.deliver = [this](const QString& text, TranscriptionDeliveryMode m, bool keep) { transcriptDelivery->deliver(text, m, keep); };
        services.uptime = RecordingShortcutModeHandler::monotonicSeconds;
        module = std::make_unique<VoiceTranscriptionModule>(*engine, services);
        module->registerDynamicBinding = [this](const ShortcutBinding& binding, std::function<void()> handler) {
            registry.registerBinding(binding, std::move(handler));
        };
        module->unregisterDynamicBinding = [this](const QString& id) { registry.unregister(id); };
        DictationProfile profile = DictationProfile::defaultDictate();
        profile.keyCode = keyD;
        profile.modifiers = ModifierSet::control | ModifierSet::option;
        profile.shortcutMode = mode;
        profile.keepInClipboard = false;
        TranscriptionConfig config;
        config.enabled = true;
        config.profiles = {profile};
        module->setEnabled(true);
        module->apply(config);
        module->activate();
        ASSERT_TRUE(waitUntil([&] { return engine->state().isRunning(); }, 10000));
        for (const ShortcutBinding& binding : module->registerShortcuts()) {
            registry.registerBinding(binding, [this, id = binding.id] { module->handleShortcut(id); });
            registry.registerKeyUpHandler(binding.id, [this, id = binding.id] { module->handleShortcutKeyUp(id); });
        }
        waitUntil([] { return false; }, 200);
        fake.clear();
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
    bool waitForPhase(VoiceTranscriptionModule::Phase phase, int ms = 5000) {
        return waitUntil([&] { return module->phase() == phase; }, ms);
    }

    QTemporaryDir temporary;
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    std::unique_ptr<OndelEngine> engine;
    OpenboxSession wm;
    QProcess peer;
    QByteArray m_output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<X11GlobalHotKeys> hotKeys = std::make_shared<X11GlobalHotKeys>();
    CarbonHotkeyManager manager{hotKeys, keys};
    ShortcutRegistry registry;
    std::unique_ptr<TranscriptionDelivery> transcriptDelivery;
    std::unique_ptr<VoiceTranscriptionModule> module;
    Keyboard keyboard;
};

TEST_F(DictationX11, TheDictationIsPastedAndThePeersWholeClipboardComesBack) {
    const QByteArray png = picture();
    peerOwns({{"image/png", png}, {"text/plain", "the peer's caption"}});
    startModule(TranscriptionShortcutMode::toggle);
    fake.answer("dictation stop", {{"status", "transcript"}, {"text", "hello world"}});
    keyboard.tapShortcut();
    ASSERT_TRUE(waitForPhase(VoiceTranscriptionModule::Phase::recording));
    QThread::msleep(600); // past the repeat guard
    keyboard.tapShortcut();
    ASSERT_TRUE(waitUntil([&] { return peerText() == "hello world"; }, 5000)) << peerText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return pasteboard->data("image/png") == png; }, 3000)) << "the picture is back";
    EXPECT_EQ(pasteboard->plainText(), "the peer's caption");
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation stop"}));
}

TEST_F(DictationX11, ACopyMadeBeforeTheWriteBackIsKept) {
    peerOwns({{"text/plain", "before"}});
    startModule(TranscriptionShortcutMode::toggle);
    fake.answer("dictation stop", {{"status", "transcript"}, {"text", "dictated words"}});
    keyboard.tapShortcut();
    ASSERT_TRUE(waitForPhase(VoiceTranscriptionModule::Phase::recording));
    QThread::msleep(600);
    keyboard.tapShortcut();
    ASSERT_TRUE(waitUntil([&] { return pasteboard->plainText() == "dictated words"; }, 5000));
    waitUntil([] { return false; }, 200); // about 0.2 s after the paste
    peerOwns({{"text/plain", "copied meanwhile"}});
    waitUntil([] { return false; }, 600);
    EXPECT_EQ(pasteboard->plainText(), "copied meanwhile");
}

TEST_F(DictationX11, PushToTalkFollowsTheKeyDownAndUp) {
    startModule(TranscriptionShortcutMode::pushToTalk);
    fake.answer("dictation stop", {{"status", "transcript"}, {"text", "held words"}});
    keyboard.pressShortcut();
    ASSERT_TRUE(waitForPhase(VoiceTranscriptionModule::Phase::recording));
    QThread::msleep(900); // held past the server's auto-repeat delay
    EXPECT_EQ(module->phase(), VoiceTranscriptionModule::Phase::recording) << "repeats do not stop it";
    keyboard.releaseShortcut();
    ASSERT_TRUE(waitUntil([&] { return peerText() == "held words"; }, 5000)) << peerText().toStdString();
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation stop"}));
}

TEST_F(DictationX11, EscapeCancelsTheRecording) {
    startModule(TranscriptionShortcutMode::toggle);
    keyboard.tapShortcut();
    ASSERT_TRUE(waitForPhase(VoiceTranscriptionModule::Phase::recording));
    keyboard.tap(escapeKey);
    ASSERT_TRUE(waitForPhase(VoiceTranscriptionModule::Phase::idle));
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().size() >= 2; }));
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation cancel"}));
    EXPECT_FALSE(registry.bindings().contains(VoiceTranscriptionModule::cancelShortcutId)) << "Escape is free again";
}

} // namespace
