#include "ApplicationLauncher/AppBinding.h"

#include <gtest/gtest.h>

TEST(AppBinding, defaultModifiersFollowTheKind) {
    const auto app = AppBinding::make(std::nullopt, 1, std::nullopt, QStringLiteral("a.desktop"), QStringLiteral("A"));
    EXPECT_EQ(app.id, QStringLiteral("a.desktop"));
    EXPECT_EQ(app.shortcutId(), QStringLiteral("appLauncher.a.desktop"));
    EXPECT_EQ(app.effectiveModifiers().rawValue, 0xF3);
    const auto folder = AppBinding::make(QStringLiteral("f"), 3, std::nullopt, {}, QStringLiteral("F"), QStringLiteral("/tmp"));
    EXPECT_EQ(folder.effectiveModifiers().rawValue, 0xCC);
}
