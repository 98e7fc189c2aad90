// The Apple Shortcuts settings pane offscreen: the status row's texts and icon colours, Refresh while a listing
// runs, and the Open Shortcuts button on a system without the Shortcuts application.
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"
#include "Support/FakeAppleShortcuts.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Status = ShortcutsModule::Status;

// Runs the real module and pane over a replaceable tool. Members are initialised in this order, so
// the fake exists before the constructor picks between it and the given tool, and the pane goes
// before the module it shows.
struct ShortcutsPaneFixture {
    std::shared_ptr<FakeAppleShortcuts> tool = std::make_shared<FakeAppleShortcuts>();
    std::shared_ptr<AppleShortcuts> chosen;
    QStringList errors;
    std::shared_ptr<ShortcutsModule> module;
    std::unique_ptr<AppleShortcutsPane> pane;

    explicit ShortcutsPaneFixture(std::shared_ptr<AppleShortcuts> use = nullptr) : chosen(use ? use : tool) {
        ShortcutsModule::Dependencies deps;
        // The callbacks capture this, so a fixture has to stay where it was built.
        deps.tool = [this] { return chosen; };
        deps.openURL = [](const QUrl&) { return true; };
        deps.showError = [this](const QString& t) { errors << t; };
        deps.now = [] { return QDateTime::currentDateTimeUtc(); };
        deps.workspace = [] { return std::static_pointer_cast<Workspace>(std::make_shared<FakeWorkspace>()); };
        module = std::make_shared<ShortcutsModule>(deps);
        pane = std::make_unique<AppleShortcutsPane>(module);
        pane->show();
    }
    QString statusText() const { return pane->statusRow()->label()->subtitleLabel()->text(); }
    QColor iconColour() const { return pane->statusRow()->icon()->resolvedColor(); }
    // The token is resolved against the same icon that iconColour() reads, so both sides of a
    // comparison use the same widget's theme.
    QColor colour(const QNColorToken& token) const { return token(pane->statusRow()->icon()); }
    // Also true at once when no listing was started, so it means something only after a click on
    // Refresh.
    bool settled() { return waitUntil([&] { return !module->isLoading(); }); }
};

// One line per shortcut, numbered from 0: listing(12) ends with "Shortcut 11" and an identifier
// ending in 0011. Padding the index to four digits fills the last group to twelve characters and
// keeps the identifiers distinct.
QString listing(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("Shortcut %1 (6F9619FF-8B86-D011-B42D-00C04FC9%2)\n").arg(i).arg(i, 4, 10, QChar('0'));
    return out;
}

} // namespace

TEST(AppleShortcutsPane, StatusTexts) {
    using AppleShortcutsPaneModel::statusText;
    EXPECT_EQ(statusText(ShortcutsModule::Loaded{1}, false), "1 shortcut");
    EXPECT_EQ(statusText(ShortcutsModule::Loaded{0}, false), "0 shortcuts");
    EXPECT_EQ(statusText(ShortcutsModule::Loaded{12}, true), "12 shortcuts");
    EXPECT_EQ(statusText(ShortcutsModule::Failed{"No tool."}, true), "Couldn't list shortcuts: No tool.");
    // The second argument, whether a listing is running, changes the text only while there is no
    // result yet. The cases above pass true with a result or a failure and still get that result's
    // text.
    EXPECT_EQ(statusText(ShortcutsModule::NotLoaded{}, true), "Loading…");
    EXPECT_EQ(statusText(ShortcutsModule::NotLoaded{}, false), "Not loaded yet");
}

TEST(AppleShortcutsPane, FollowsTheListingAndKeepsTheLastResultWhileRefreshing) {
    ShortcutsPaneFixture f;
    EXPECT_EQ(f.statusText(), "Not loaded yet");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::green));
    EXPECT_FALSE(f.pane->spinner()->isVisible());

    // Holds the listing open so that the state in between can be checked. Each release lets one
    // listing finish, which is why the second refresh needs its own.
    QSemaphore gate;
    f.tool->gate = &gate;
    f.tool->output = listing(12);
    QTest::mouseClick(f.pane->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(f.statusText(), "Loading…");
    EXPECT_TRUE(f.pane->spinner()->isVisible());
    EXPECT_FALSE(f.pane->refreshButton()->isEnabled()) << "one listing at a time";
    gate.release();
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.statusText(), "12 shortcuts");
    EXPECT_TRUE(f.pane->refreshButton()->isEnabled());
    EXPECT_FALSE(f.pane->spinner()->isVisible());

    // A refresh after a result keeps showing it with the indicator until the new status arrives.
    f.tool->listError = PlatformError::failed(QStringLiteral("Listing shortcuts"));
    QTest::mouseClick(f.pane->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(f.statusText(), "12 shortcuts");
    EXPECT_TRUE(f.pane->spinner()->isVisible());
    gate.release();
    ASSERT_TRUE(f.settled());
    // The row puts its own prefix before the error's message, and a failure also turns the icon
    // from green to orange.
    EXPECT_EQ(f.statusText(), "Couldn't list shortcuts: Listing shortcuts failed.");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
}

TEST(AppleShortcutsPane, OnThisSystemItSaysSoInTheRowAndWhenOpeningShortcuts) {
    ShortcutsPaneFixture f(std::make_shared<UnavailableAppleShortcuts>());
    QTest::mouseClick(f.pane->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.statusText(), "Couldn't list shortcuts: Apple Shortcuts is not available on this system.");
    QTest::mouseClick(f.pane->openButton(), Qt::LeftButton);
    // The list holds exactly one message, so the failed refresh reported in the row alone and only
    // the button went through showError, without the row's prefix.
    EXPECT_EQ(f.errors, QStringList{"Apple Shortcuts is not available on this system."});
}

TEST(AppleShortcutsPane, WithoutItsModuleNothingCanBeAsked) {
    // With no module the pane still builds and shows the text of a listing that never started, but
    // Refresh is disabled because there is nothing to ask.
    AppleShortcutsPane pane(nullptr);
    EXPECT_EQ(pane.statusRow()->label()->subtitleLabel()->text(), "Not loaded yet");
    EXPECT_FALSE(pane.refreshButton()->isEnabled());
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::appleShortcuts, {config, {}}));
    // The cast shows that the section table builds this very pane and not some other widget.
    EXPECT_NE(dynamic_cast<AppleShortcutsPane*>(fromTable.get()), nullptr);
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"checkmark.circle.fill", "exclamationmark.triangle.fill", "arrow.clockwise", "square.stack.3d.up",
                               "arrow.up.forward.app"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
