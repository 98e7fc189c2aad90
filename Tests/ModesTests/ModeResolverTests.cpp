/*
 * Checks how ModeResolver picks a mode and a mouse profile from the app in front and kanata's
 * layer. Small builders make the configurations, and a table pairs each one with its expected
 * results. The loop resolves the app's mode first, then the layer's owner, and passes the app's
 * mode on to mouseTarget, so the three answers are tested in the order they depend on each other.
 */
#include "Modes/ModeResolver.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The device is the same throughout, so profiles in the table differ by number alone.
MouseProfileRef profile(int n) { return {QStringLiteral("redragon-m801"), n}; }

// Sets the id and leaves the path part empty; byPath does the reverse. A rule with both is built
// by hand in the table.
ModeApp byId(const QString& id) {
    ModeApp a;
    a.bundleId = id;
    return a;
}
ModeApp byPath(const QString& part) {
    ModeApp a;
    a.pathContains = part;
    return a;
}

AppMode mode(const QString& name, std::optional<QString> layer, std::optional<MouseProfileRef> mouse, QList<ModeApp> apps) {
    AppMode m;
    m.name = name;
    m.kanataLayer = std::move(layer);
    m.mouseProfile = std::move(mouse);
    m.apps = std::move(apps);
    return m;
}

// One row of the table. An empty layer means that kanata's layer is unknown, which differs from a
// known layer that no mode names. Modes are expected by name, and an empty name means that none
// matches.
struct Case {
    const char* name;
    ModesConfig config;
    FrontmostApp front;
    std::optional<QString> layer;
    std::optional<QString> appMode;   // name
    std::optional<QString> layerMode; // name
    std::optional<MouseProfileRef> target;
};

ModesConfig modes(QList<AppMode> list, std::optional<MouseProfileRef> fallback = std::nullopt) {
    ModesConfig c;
    c.enabled = true;
    c.modes = std::move(list);
    c.defaultMouseProfile = std::move(fallback);
    return c;
}

// The editor has both an id and a path, the game only a path, so just a path rule can match the
// game.
const FrontmostApp editor{QStringLiteral("org.gnome.TextEditor.desktop"), QStringLiteral("/usr/bin/gnome-text-editor")};
const FrontmostApp game{std::nullopt, QStringLiteral("/opt/games/minecraft/runtime/java-17/bin/java")};

} // namespace

TEST(ModeResolver, Table) {
    // A known layer decides the profile before the app does. With A and B both on L and the editor
    // in front, B is the app's mode, but A comes first in the list and owns L, so the target is
    // A's profile 2. On the layer "other", which no mode names, the default 1 applies although the
    // app's mode has 3. With the layer unknown, that 3 is used.
    const QList<Case> cases{
        {"empty list", modes({}, profile(1)), editor, QStringLiteral("base"), std::nullopt, std::nullopt, profile(1)},
        {"empty list, no default", modes({}), editor, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"the first of two modes with the same app wins",
         modes({mode("A", std::nullopt, profile(2), {byId("org.gnome.TextEditor.desktop")}),
                mode("B", std::nullopt, profile(3), {byId("org.gnome.TextEditor.desktop")})}),
         editor, std::nullopt, QStringLiteral("A"), std::nullopt, profile(2)},
        {"a desktop id matches without its .desktop ending",
         modes({mode("A", std::nullopt, profile(2), {byId("org.gnome.TextEditor")})}), editor, std::nullopt,
         QStringLiteral("A"), std::nullopt, profile(2)},
        {"the bundle id decides, the path is not consulted",
         modes({mode("A", std::nullopt, profile(2), {[] {
                   // The path part would match the editor's executable, but the id does not, so
                   // the rule must fail as a whole.
                   ModeApp a = byId("org.other.App");
                   a.pathContains = QStringLiteral("gnome-text-editor");
                   return a;
               }()})}),
         editor, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a path rule matches part of the executable path",
         modes({mode("Games", QStringLiteral("gaming"), profile(4), {byPath("/minecraft/runtime/")})}), game, std::nullopt,
         QStringLiteral("Games"), std::nullopt, profile(4)},
        {"path rules are case-sensitive", modes({mode("Games", std::nullopt, profile(4), {byPath("/Minecraft/")})}), game,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"an empty layer counts as none, whatever kanata is on",
         modes({mode("A", QString(), profile(2), {byId("org.gnome.TextEditor.desktop")})}), editor, QStringLiteral(""),
         QStringLiteral("A"), std::nullopt, profile(2)},
        {"A and B on layer L: A owns it",
         modes({mode("A", QStringLiteral("L"), profile(2), {byId("a")}),
                mode("B", QStringLiteral("L"), std::nullopt, {byId("org.gnome.TextEditor.desktop")})}),
         editor, QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("A"), profile(2)},
        {"kanata moved to a layer no mode names: the default",
         modes({mode("A", QStringLiteral("L"), profile(3), {byId("org.gnome.TextEditor.desktop")})}, profile(1)), editor,
         QStringLiteral("other"), QStringLiteral("A"), std::nullopt, profile(1)},
        {"kanata's layer unknown: the app mode's profile",
         modes({mode("A", QStringLiteral("L"), profile(3), {byId("org.gnome.TextEditor.desktop")})}, profile(1)), editor,
         std::nullopt, QStringLiteral("A"), std::nullopt, profile(3)},
        {"no app mode, a layer whose mode has a profile",
         modes({mode("Nav", QStringLiteral("nav"), profile(4), {byId("x")})}, profile(1)), FrontmostApp{}, QStringLiteral("nav"),
         std::nullopt, QStringLiteral("Nav"), profile(4)},
        {"layer names compare exactly", modes({mode("Nav", QStringLiteral("nav"), profile(4), {byId("x")})}, profile(1)),
         FrontmostApp{}, QStringLiteral("Nav"), std::nullopt, std::nullopt, profile(1)},
        {"mouse off: no profiles anywhere",
         effectiveModes(modes({mode("A", QStringLiteral("L"), profile(3), {byId("org.gnome.TextEditor.desktop")})}, profile(1)),
                        MouseConfig{}),
         editor, QStringLiteral("L"), QStringLiteral("A"), QStringLiteral("A"), std::nullopt},
        {"nothing in front matches nothing", modes({mode("A", std::nullopt, profile(2), {byId(""), byPath("")})}),
         FrontmostApp{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Yields no mode when nothing matches. Empty id and path rules must not match an empty
        // front app, as the last row shows.
        const auto app = ModeResolver::appMode(c.config, c.front);
        EXPECT_EQ(app ? std::optional(app->name) : std::nullopt, c.appMode) << c.name;
        const auto owner = ModeResolver::layerMode(c.config, c.layer);
        EXPECT_EQ(owner ? std::optional(owner->name) : std::nullopt, c.layerMode) << c.name;
        // Takes the app's mode found above, not the expected one, so a wrong match there can fail
        // this check too. With the mouse off, both modes are still found but even the default
        // profile is gone.
        EXPECT_EQ(ModeResolver::mouseTarget(c.config, app, c.layer), c.target) << c.name;
    }
}
