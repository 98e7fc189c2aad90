// The Clipboard pane's Clear against the real clipboard history: three texts copied by another program, one of
// them pinned; after the confirmation only the pin is left, in memory and in the history file.
#include "ClipboardManager/ClipboardManagerModule.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// The window session and the peer must both be running before the module is activated, since the
// copies have to come from another process. The pane then works on the same module and store that
// recorded them.
TEST(ClipboardPaneX11, ClearLeavesOnlyThePinnedCopy) {
    OpenboxSession wm;
    ASSERT_TRUE(wm.start());
    QProcess peer;
    peer.start(QStringLiteral(CLIPBOARD_PEER), {});
    ASSERT_TRUE(peer.waitForStarted(5000));
    QByteArray said;
    // Appends what is new and returns all output so far, so a word split over two reads is still
    // found and counts only grow.
    const auto output = [&] { return said += peer.readAllStandardOutput(); };
    ASSERT_TRUE(waitUntil([&] { return output().contains("READY"); }, 5000));

    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    ClipboardManagerModule::Services s;
    s.pasteboard = std::make_shared<QtPasteboard>();
    s.keyPoster = std::make_shared<X11KeyPoster>();
    s.windows = std::make_shared<X11ActiveWindowInfo>();
    s.baseFolder = folder.path();
    auto module = std::make_shared<ClipboardManagerModule>(s);
    module->apply(config.config().clipboard);
    module->activate();
    ASSERT_TRUE(waitUntil([&] { return module->monitor() && module->monitor()->isStarted(); }, 5000));
    ClipboardStore& store = module->store();

    for (const QByteArray& text : {QByteArray("first copy"), QByteArray("pinned copy"), QByteArray("third copy")}) {
        // Counted before the command is sent, so an OWNED from an earlier round can't satisfy the
        // wait.
        const qsizetype owned = output().count("OWNED");
        const qsizetype before = store.entries().size();
        // Base64 keeps the text's spaces out of the one-line command.
        peer.write("own text/plain=" + text.toBase64() + '\n');
        ASSERT_TRUE(waitUntil([&] { return output().count("OWNED") > owned; }, 5000));
        ASSERT_TRUE(waitUntil([&] {
            module->monitor()->poll();
            return store.entries().size() > before;
        }, 5000)) << text.constData();
    }
    ASSERT_EQ(store.entries().size(), 3);
    // With three entries, index 1 is the second text whether the list runs newest or oldest first.
    store.togglePin(store.entries()[1].id);

    ClipboardPane::Environment env;
    // Answers the confirmation at once, so no dialog has to be operated.
    env.confirmClear = [](QWidget*) { return true; };
    ClipboardPane pane(config, module, env);
    pane.show();
    QTest::mouseClick(pane.clearButton(), Qt::LeftButton);
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries()[0].plainTextPreview, "pinned copy");
    module->deactivate();
    // The history file is read only after pending file work is done; otherwise it could still hold
    // the cleared texts.
    store.waitForFileWork();
    const QByteArray file = readFileBytes(store.historyFilePath());
    EXPECT_TRUE(file.contains("pinned copy"));
    EXPECT_FALSE(file.contains("first copy"));
    EXPECT_FALSE(file.contains("third copy"));
    peer.kill();
    peer.waitForFinished(2000);
    wm.stop();
}
