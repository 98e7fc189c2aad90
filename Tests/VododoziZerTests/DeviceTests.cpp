/*
 * Tests how device facts and the host's extra entries become the user agent string and the app map
 * sent with feedback. Most facts are made up, so the expected strings can be written out in full;
 * one check reads the running system. Lengths count UTF-16 units, and no cut may split a
 * character.
 */
#include "VododoziZer/Device.h"

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

// The empty last field is the desktop file name. Tests copy these facts and change single fields.
Device::Facts facts() {
    return {QStringLiteral("Quorlin"), QStringLiteral("1.2"), QStringLiteral("45"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
            QStringLiteral("ThinkPad X1"), std::nullopt};
}

} // namespace

TEST(FeedbackDevice, BuiltInEntriesAndUserAgent) {
    const auto context = Device::context({}, facts());
    EXPECT_EQ(context.userAgent, QStringLiteral("Quorlin/1.2 (45) VododoziZer/0.3.0 (Debian GNU/Linux 12 (bookworm); ThinkPad X1)"));
    ASSERT_TRUE(context.app.has_value());
    EXPECT_EQ(*context.app, (QMap<QString, QString>{{"app", "Quorlin"}, {"version", "1.2"}, {"build", "45"},
                                                    {"os", "Debian GNU/Linux 12 (bookworm)"}, {"device", "ThinkPad X1"}}))
        << "exactly five keys without a desktop file name";

    Device::Facts unknown = facts();
    // A missing version or build shows as "?", but an empty model stays empty, which leaves "; )"
    // at the end of the user agent.
    unknown.version.reset();
    unknown.build.reset();
    unknown.model.clear();
    unknown.bundleId = QStringLiteral("quorlin.desktop");
    const auto bare = Device::context({}, unknown);
    EXPECT_EQ(bare.userAgent, QStringLiteral("Quorlin/? (?) VododoziZer/0.3.0 (Debian GNU/Linux 12 (bookworm); )"));
    EXPECT_EQ(bare.app->value("version"), QStringLiteral("?"));
    EXPECT_EQ(bare.app->value("build"), QStringLiteral("?"));
    EXPECT_EQ(bare.app->value("bundleId"), QStringLiteral("quorlin.desktop"));

    const Device::Facts system = Device::systemFacts();
    EXPECT_FALSE(system.os.startsWith(QStringLiteral("macOS"))) << system.os.toStdString();
    EXPECT_FALSE(system.os.isEmpty());
}

TEST(FeedbackDevice, ExtraEntriesAreCutAndWinOverBuiltIns) {
    const QString emoji = QString::fromUtf8("😀");
    // Keys are cut to 100 units and values to 500. The emoji value has 499 + 2 = 501 units, so the
    // limit falls inside the pair and 499 remain.
    const QMap<QString, QString> extra{
        {QStringLiteral("version"), QStringLiteral("from the host")},
        {QString(150, QLatin1Char('k')), QStringLiteral("long key")},
        {QStringLiteral("long value"), QString(800, QLatin1Char('v'))},
        {QStringLiteral("emoji"), QString(499, QLatin1Char('e')) + emoji},
    };
    const auto context = Device::context(extra, facts());
    EXPECT_EQ(context.app->value("version"), QStringLiteral("from the host"));
    EXPECT_TRUE(context.userAgent.startsWith(QStringLiteral("Quorlin/1.2 (45)"))) << "the user agent keeps the built-in version";
    EXPECT_EQ(context.app->value(QString(100, QLatin1Char('k'))), QStringLiteral("long key"));
    EXPECT_EQ(context.app->value("long value"), QString(500, QLatin1Char('v')));
    EXPECT_EQ(context.app->value("emoji"), QString(499, QLatin1Char('e'))) << "a straddling emoji is left out whole";

    Device::Facts longName = facts();
    // 599 letters and two units for the emoji make 601. The limit of 500 for the user agent falls
    // among the letters, so it is filled exactly.
    longName.appName = QString(599, QLatin1Char('n')) + emoji;
    const auto cut = Device::context({}, longName);
    EXPECT_EQ(cut.userAgent.size(), 500);
    EXPECT_EQ(cut.app->value("app").size(), 601) << "the app entry itself is not cut";
    Device::Facts straddling = facts();
    // Here the limit falls inside the emoji, so the user agent ends after 499 letters and
    // everything behind the name is lost too.
    straddling.appName = QString(499, QLatin1Char('n')) + emoji;
    EXPECT_EQ(Device::context({}, straddling).userAgent, QString(499, QLatin1Char('n')));
}
