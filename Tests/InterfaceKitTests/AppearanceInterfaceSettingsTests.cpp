// "Auto" without a settings portal: GNOME's interface settings decide, and their changes are followed.
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include "Support/FakeDesktopInterfaceSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The scheme is asked first and the theme name only when the scheme is "default" or absent, so
// "prefer-light" beats "Adwaita-dark". Dark has to be the last part of the theme's name, in either
// case: "Arc-Dark" counts and "Darkroom" does not. An empty result leaves the choice to the
// palette.
TEST(AppearanceInterfaceSettings, ColourSchemeThenDarkThemeThenPalette) {
    const struct {
        const char* label;
        std::optional<QString> scheme;
        std::optional<QString> theme;
        std::optional<QNAppearance> expected;
    } cases[] = {
        {"prefer dark", "prefer-dark", "Adwaita", QNAppearance::dark},
        {"prefer light over a dark theme", "prefer-light", "Adwaita-dark", QNAppearance::light},
        {"default with a dark theme", "default", "Adwaita-dark", QNAppearance::dark},
        {"older GNOME: theme only", std::nullopt, "Arc-Dark", QNAppearance::dark},
        {"default with a light theme", "default", "Adwaita", std::nullopt},
        {"a theme merely containing dark", std::nullopt, "Darkroom", std::nullopt},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AppearanceService::appearanceFromInterfaceSettings(c.scheme, c.theme), c.expected);
    }
}

TEST(AppearanceInterfaceSettings, AutoFollowsTheDesktopWhileNoPortalAnswers) {
    auto settings = std::make_shared<FakeDesktopInterfaceSettings>();
    settings->scheme = QStringLiteral("prefer-dark");
    AppearanceService service; // no portal
    service.setAppearanceSetting(QStringLiteral("light"));
    // Read before the settings are attached, so the last step has a baseline that holds whatever
    // palette the test machine has.
    const QNAppearance palette = service.systemAppearance(); // what the palette says without the settings
    service.setAppearanceSetting(QStringLiteral("auto"));
    QSignalSpy changes(&service, &AppearanceService::effectiveAppearanceChanged);
    // Attaching alone must bring the current value in; no change has been reported yet.
    service.setDesktopInterfaceSettings(settings);
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::dark);

    settings->change(QStringLiteral("prefer-light"), QStringLiteral("Adwaita")); // switched in the desktop's settings
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::light);
    // "default" states no preference, so the switch to dark comes from the theme's name.
    settings->change(QStringLiteral("default"), QStringLiteral("Adwaita-dark"));
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::dark);
    // The two changes above give two signals; attaching gives a third where the palette was light
    // before.
    EXPECT_GE(changes.count(), 2);

    service.setAppearanceSetting(QStringLiteral("light")); // a chosen appearance wins
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::light);
    service.setAppearanceSetting(QStringLiteral("auto"));

    settings->change(std::nullopt, std::nullopt); // nothing known: the palette again
    EXPECT_EQ(service.effectiveAppearance(), palette);
    // Detaching must also clear the callback left on the fake, which lives on here through the
    // test's own shared pointer.
    service.setDesktopInterfaceSettings(nullptr);
    EXPECT_FALSE(settings->watcher) << "no longer followed";
}

} // namespace
