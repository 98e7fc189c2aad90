#include "HaldenCore/Core/Logging.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Sections/DecimalSeparatorMode.h"
#include "HaldenCore/Sections/OutputMode.h"
#include "HaldenCore/Web/WebURL.h"

#include "Support/ExpectedLog.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

TEST(WebURL, ValidatedAndExactAddresses) {
    EXPECT_EQ(WebURL::exactWebURLString(" https://example.com/a \n"), std::optional<QString>("https://example.com/a"));
    EXPECT_TRUE(WebURL::validatedHTTPURL("HTTPS://example.com"));
    for (const char* bad : {"ftp://example.com", "file:///tmp/x", "http://", "https://exa mple.com", "example.com", "", "   "})
        EXPECT_FALSE(WebURL::validatedHTTPURL(bad)) << bad;
}

TEST(WebURL, BareDomains) {
    struct Case { const char* text; const char* result; };
    const Case cases[] = {
        {"example.com", "https://example.com"},
        {"  example.com/docs\n", "https://example.com/docs"},
        {"sub.example.org", "https://sub.example.org"},
        {"readme.MDX", "https://readme.MDX"},
        {"münchen.de", "https://münchen.de"},
        {"notes.md", nullptr}, {"script.PY", nullptr}, {"a@b.com", nullptr}, {"https://example.com", nullptr},
        {"1.2.3.4", nullptr}, {"foo_bar.com", nullptr}, {"example", nullptr}, {"example.c0m", nullptr},
        {"example.com.", nullptr}, {"example..com", nullptr}, {"example.c", nullptr}, {"exa mple.com", nullptr},
    };
    for (const Case& c : cases) {
        auto r = WebURL::bareDomainURLString(QString::fromUtf8(c.text));
        if (c.result) EXPECT_EQ(r, std::optional<QString>(QString::fromUtf8(c.result))) << c.text;
        else EXPECT_FALSE(r) << c.text;
    }
    EXPECT_EQ(WebURL::fileExtensions().size(), 45);
}

TEST(CommandItemCategory, RawValues) {
    EXPECT_EQ(Json::fromRawValue<CommandItem::Category>("ai"), CommandItem::Category::ai);
    EXPECT_FALSE(Json::fromRawValue<CommandItem::Category>("App"));
    EXPECT_FALSE(Json::fromRawValue<CommandItem::Category>(""));
    constexpr auto all = Json::allCases<CommandItem::Category>();
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all.front(), CommandItem::Category::app);
    EXPECT_EQ(all.back(), CommandItem::Category::system);
}

TEST(SmallEnumerations, OutputModeAndDecimalSeparator) {
    EXPECT_EQ(outputModeFromConfigValue("showPreview"), OutputMode::showPreview);
    EXPECT_EQ(outputModeFromConfigValue("explainedPreview"), OutputMode::explainedPreview);
    for (const char* other : {"", "ShowPreview", "replaceClipboard", "x"})
        EXPECT_EQ(outputModeFromConfigValue(other), OutputMode::replaceClipboard) << other;
    EXPECT_EQ(rawConfigValue(OutputMode::explainedPreview), "explainedPreview");
    EXPECT_EQ(decimalSeparatorModeOrBoth("comma"), DecimalSeparatorMode::comma);
    EXPECT_EQ(decimalSeparatorModeOrBoth("Comma"), DecimalSeparatorMode::both);
    EXPECT_EQ(decimalSeparatorModeOrBoth("dot"), DecimalSeparatorMode::dot);
}

TEST(NotificationCenter, DeliversSynchronouslyAndFromOtherThreads) {
    QObject context;
    QStringList seen;
    NotificationCenter::shared().observe(Notifications::configChanged, &context, [&](const QVariantMap& info) {
        seen << info.value("k").toString();
    });
    NotificationCenter::shared().post(Notifications::shortcutsChanged);
    NotificationCenter::shared().post(Notifications::configChanged, {{"k", "main"}});
    EXPECT_EQ(seen, QStringList{"main"}); // delivered before post() returned

    QThread* worker = QThread::create([] { NotificationCenter::shared().post(Notifications::configChanged, {{"k", "worker"}}); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), "worker");
}

TEST(HaldenHUD, TimedMessagesHideThemselvesAndNewCallsCancelPendingHiding) {
    HaldenHUD hud;
    RecordingHUDPresenter presenter(hud);
    hud.showSuccess("Saved");
    EXPECT_EQ(hud.hudState().message(), "Saved");
    EXPECT_FALSE(hud.hudState().isError());
    EXPECT_TRUE(presenter.visible);
    EXPECT_TRUE(hud.isDismissPending());
    QElapsedTimer t;
    t.start();
    // Never early; how late a busy machine lets the timer fire is not the display's to say.
    ASSERT_TRUE(waitUntil([&] { return !presenter.visible; }, 10000));
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_FALSE(hud.isDismissPending());

    hud.showError("Failed");
    EXPECT_TRUE(hud.hudState().isError());
    hud.show("Working", true); // cancels the error's hiding
    EXPECT_TRUE(hud.hudState().isSpinning());
    EXPECT_FALSE(hud.hudState().isError());
    EXPECT_FALSE(hud.isDismissPending());
    QTest::qWait(2200);
    EXPECT_TRUE(presenter.visible);
    hud.dismiss();
    EXPECT_FALSE(presenter.visible);
    EXPECT_EQ(hud.hudState().message(), "Working"); // the state keeps its last message
    EXPECT_EQ(presenter.messages, (QStringList{"Saved", "Failed", "Working"}));
}

// A long message stays long enough to be read (about 20 characters a second); short ones keep their times.
TEST(HaldenHUD, ALongMessageStaysLongEnoughToRead) {
    HaldenHUD hud;
    RecordingHUDPresenter presenter(hud);
    const QString setAside = QStringLiteral(
        "config.json could not be read and was set aside as config.json.corrupt-1754040000; default settings are in use. "
        "The last settings that loaded can be restored with Settings > Advanced > Import from "
        "/home/someone/.local/share/Quorlin/config.last-good-1754040000.json.");
    EXPECT_GE(HaldenHUD::durationMs(setAside, HaldenHUD::errorDurationMs), 10000);
    EXPECT_EQ(HaldenHUD::durationMs("Saved", HaldenHUD::successDurationMs), HaldenHUD::successDurationMs);
    EXPECT_EQ(HaldenHUD::durationMs(QString(80, 'x'), HaldenHUD::errorDurationMs), HaldenHUD::errorDurationMs);
    hud.showError(setAside);
    QTest::qWait(HaldenHUD::errorDurationMs + 500);
    EXPECT_TRUE(presenter.visible) << "not hidden at the time of a short message";
    EXPECT_TRUE(hud.isDismissPending());
    hud.dismiss();
}

// Shown during start-up, before the event loop runs, the display cannot be drawn yet: its time counts from when
// the loop runs, so start-up work does not eat it.
TEST(HaldenHUD, AMessageShownBeforeTheEventLoopRunsStaysItsWholeTime) {
    HaldenHUD hud;
    RecordingHUDPresenter presenter(hud);
    hud.showError("config.json could not be read");
    EXPECT_TRUE(hud.isDismissPending());
    std::this_thread::sleep_for(std::chrono::milliseconds(HaldenHUD::errorDurationMs - 500)); // start-up work
    QElapsedTimer sinceTheLoopRuns;
    sinceTheLoopRuns.start();
    ASSERT_TRUE(waitUntil([&] { return !presenter.visible; }, 10000));
    EXPECT_GE(sinceTheLoopRuns.elapsed(), HaldenHUD::errorDurationMs - 100);
}

TEST(UserDefaultsAndLogging, PersistAndWriteTheLogFile) {
    TemporaryAppFolder folder;
    {
        UserDefaults defaults(folder.file("defaults.ini"));
        defaults.setValue("timer.savedState", "x");
        defaults.sync();
    }
    UserDefaults again(folder.file("defaults.ini"));
    EXPECT_EQ(again.value("timer.savedState").toString(), "x");
    EXPECT_FALSE(again.contains("other"));

    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    Logging::installFileLog(folder.file("Logs/quorlin.log"));
    QLoggingCategory category("com.quorlin.HaldenCore.Test");
    qCWarning(category) << "hello log";
    Logging::uninstallFileLog();
    const QByteArray log = readFileBytes(folder.file("Logs/quorlin.log"));
    EXPECT_TRUE(log.contains("warning com.quorlin.HaldenCore.Test: hello log")) << log.toStdString();
    // Once it is uninstalled the handler before it (the test main's) takes the messages again.
    EXPECT_EQ(qInstallMessageHandler(before), before);
}

// A declared message is taken from the fault check, also from another thread, and one that never came fails the
// test; other messages pass on.
TEST(ExpectedLog, TakesItsMessageAndFailsWithoutIt) {
    static const QLoggingCategory category("com.quorlin.HaldenCore.Test");
    {
        const ExpectedLog saveFailed(QStringLiteral("com.quorlin.HaldenCore"), QStringLiteral("save failed"));
        const ExpectedLog other(QStringLiteral("com.quorlin.HaldenCore"), QStringLiteral("other"), QtWarningMsg);
        QThread* worker = QThread::create([] { qCCritical(category, "the save failed: disk full"); });
        worker->start();
        EXPECT_TRUE(saveFailed.waitForIt());
        worker->wait();
        delete worker;
        qCWarning(category, "other line");
        EXPECT_EQ(saveFailed.count(), 1);
        EXPECT_EQ(other.count(), 1);
    }
    EXPECT_NONFATAL_FAILURE(
        { const ExpectedLog never(QStringLiteral("com.quorlin.HaldenCore"), QStringLiteral("never logged")); },
        "never logged");
}

} // namespace
