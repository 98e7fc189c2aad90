/*
 * Pins how a payload is cut into at most two parts and how a known prefix is taken off an action
 * id.
 */
#include "HaldenCore/Palette/ActionPayload.h"

#include <gtest/gtest.h>

using namespace ActionPayload;

TEST(ActionPayload, SplitsAtMostOnceAndDropsEmptyParts) {
    struct Case {
        QString payload;
        QStringList parts;
    };
    // Leading separators are skipped before the one cut: "..300.Tea" gives "300" and "Tea", while
    // "a.b.c" keeps "b.c" whole.
    const QList<Case> cases{
        {"", {}},
        {"...", {}},
        {"90", {"90"}},
        {"300.Tea.time", {"300", "Tea.time"}},
        {"..300.Tea", {"300", "Tea"}},
        {"300.", {"300"}},
        {"a.b.c", {"a", "b.c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitOnce(c.payload, '.'), c.parts) << c.payload.toStdString();
    EXPECT_EQ(splitOnce("/repo\nFix bug\nmore", '\n'), (QStringList{"/repo", "Fix bug\nmore"}));
}

TEST(ActionPayload, AfterRecognisesPlainPrefixes) {
    EXPECT_EQ(after("calculator.copy.42", "calculator.copy."), "42");
    // A bare prefix matches with an empty rest, which differs from no match.
    EXPECT_EQ(after("calculator.copy.", "calculator.copy."), "");
    EXPECT_FALSE(after("calculator.cop", "calculator.copy.").has_value());
}
