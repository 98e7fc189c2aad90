// The default shortcuts against what the Linux desktops keep for themselves.
#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ShortcutProblemText.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/KeyboardShortcutProfile.h"
#include "HaldenCore/Shortcuts/DesktopShortcuts.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/PlatformRegistry.h"
#include "EverySectionOn.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeGlobalHotKeys.h"
#include "Support/FakeWorkspace.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct Default {
    QString name;
    quint16 keyCode = 0;
    ModifierSet modifiers;
};

// Names a default in the fault messages, for example "window (Super+Left)".
QString text(const Default& d) { return d.name + " (" + ShortcutText::combination(d.keyCode, d.modifiers) + ")"; }

// Every default of a fresh configuration the Shortcuts pane lists, with the palette and settings shortcuts.
QList<Default> freshDefaults() {
    const HaldenConfig fresh;
    QList<Default> out{{"Toggle Command Palette", GeneralConfig::defaultPaletteShortcutKeyCode,
                        GeneralConfig::defaultPaletteShortcutModifiers},
                       {"Open Settings", GeneralConfig::defaultSettingsShortcutKeyCode,
                        GeneralConfig::defaultSettingsShortcutModifiers}};
    // Entries without a key are not assigned to anything and so cannot collide.
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(fresh))
        if (e.keyCode) out.append({e.id, *e.keyCode, e.modifiers});
    return out;
}

// The fresh defaults with a built-in profile laid over them.
QList<Default> withProfile(const KeyboardShortcutProfile& profile) {
    // The profile carries its palette and settings shortcuts apart from its overrides, so they are
    // put in by hand. The overrides are laid over the other defaults below.
    QList<Default> out{{"Toggle Command Palette", profile.palette.keyCode, ModifierSet(profile.palette.modifiers)},
                       {"Open Settings", profile.settings.keyCode, ModifierSet(profile.settings.modifiers)}};
    const HaldenConfig fresh;
    for (const EditableShortcutEntry& e : applyShortcutOverrides(EditableShortcutEntry::allDefaults(fresh), profile.overrides))
        if (e.keyCode) out.append({e.id, *e.keyCode, e.modifiers});
    return out;
}

// What is wrong with one layout: a default on a desktop's or every application's combination, one without
// Ctrl, Alt or Super, one on a modifier key, and two defaults on one combination.
QStringList faults(const QList<Default>& defaults) {
    QStringList out;
    // Keyed by key and kinds of modifiers, without regard to left or right: two defaults that
    // differ only in the side of a modifier count as one combination.
    QHash<QPair<quint16, quint8>, QString> seen;
    for (const Default& d : defaults) {
        // One combination can have several holders, and each gives its own message. Super+Left is
        // reported once for GNOME and once for KDE Plasma.
        for (const DesktopShortcuts::Entry& held : DesktopShortcuts::holders(d.keyCode, d.modifiers))
            out << text(d) + ": " + held.holder + " uses it for " + held.use;
        const AbstractModifierTypes kinds = d.modifiers.abstractTypes();
        // Shift alone does not satisfy this: Shift+K would be taken from ordinary typing.
        if (kinds.isDisjoint(AbstractModifierTypes::control | AbstractModifierTypes::option | AbstractModifierTypes::command))
            out << text(d) + ": no Ctrl, Alt or Super";
        if (!KeyCode::name(d.keyCode)) out << text(d) + ": not a key of its own";
        const QPair<quint16, quint8> key{d.keyCode, kinds.rawValue};
        if (seen.contains(key)) out << text(d) + ": also " + seen.value(key);
        // The insert replaces an earlier name, so a third default on the same combination is
        // reported against the second, not the first.
        seen.insert(key, d.name);
    }
    return out;
}

} // namespace

TEST(DesktopShortcuts, TheTableReadsAndNamesWhoKeepsACombination) {
    // Every combination of the table reads back as it is shown.
    ASSERT_GT(DesktopShortcuts::all().size(), 150);
    // Showing and parsing have to be exact inverses, because the tests below write their
    // combinations as text and compare them with what is displayed.
    for (const DesktopShortcuts::Entry& e : DesktopShortcuts::all())
        EXPECT_EQ(DesktopShortcuts::parse(ShortcutText::combination(e.keyCode, e.modifiers)),
                  (std::pair{e.keyCode, e.modifiers}))
            << e.holder.toStdString();
    // Nothing, a missing key, an unknown modifier and an unknown key are all refused. So is
    // "Space+Ctrl", because the key has to come last.
    for (const char* unreadable : {"", "Ctrl+", "Hyper+K", "Ctrl+Alt+Nothing", "Space+Ctrl"})
        EXPECT_EQ(DesktopShortcuts::parse(unreadable), std::nullopt) << unreadable;

    // The desktop is a colon-separated list of names, matched without regard to case, and
    // "ubuntu:GNOME" finds GNOME's entries. When it is empty, the answer keeps only what the
    // holders agree on: Ctrl+Alt+T still names its use, Alt+Space means different things and loses
    // it, and Ctrl+Alt+D has a single holder and names Xfce. An empty optional means that no
    // holder is known.
    const struct {
        const char* combination;
        const char* desktop;
        std::optional<QString> holder;
    } cases[] = {
        {"Alt+Space", "GNOME", "GNOME uses it for the window menu"},
        {"Alt+Space", "KDE", "KDE Plasma uses it for KRunner"},
        {"Alt+Space", "", "the desktop uses it"}, // the window menu here, KRunner there
        {"Super+Left", "ubuntu:GNOME", "GNOME uses it for moving and tiling windows"},
        {"Ctrl+Alt+T", "", "the desktop uses it for opening a terminal"},
        {"Ctrl+Alt+D", "", "Xfce uses it for showing the desktop"},
        {"Ctrl+S", "openbox", "applications use it for editing"},
        {"Super+Space", "", "the desktop uses it"}, // GNOME's input sources and the input methods' own switch
        {"Ctrl+Alt+Space", "GNOME", std::nullopt},
        // IceWM's keys, which the defaults do not avoid, name it only while it runs.
        {"Ctrl+Alt+Space", "ICEWM", "IceWM uses it for the taskbar's address bar"},
        {"Ctrl+Alt+Space", "", std::nullopt},
        {"Ctrl+Alt+Shift+3", "IceWM", "IceWM uses it for moving windows to another workspace"},
        {"Alt+Space", "IceWM", "IceWM uses it for the window menu"},
        {"Alt+Space", "XFCE:IceWM", "Xfce uses it for the window menu"},
    };
    for (const auto& c : cases) {
        const auto combination = DesktopShortcuts::parse(c.combination);
        // A row that does not parse ends the test here, before the optional is dereferenced.
        ASSERT_TRUE(combination) << c.combination;
        EXPECT_EQ(DesktopShortcuts::holderText(combination->first, combination->second, c.desktop), c.holder)
            << c.combination << " on " << c.desktop;
    }

    // What runs: the desktop's names, and the window manager's first word beside them.
    const struct {
        // The window manager adds the first word of its announced name: "IceWM 3.3.1
        // (Linux/x86_64)" becomes "IceWM". It is appended even where the desktop's name differs
        // only in case, giving "ICEWM:IceWM". A missing or empty name adds nothing, not even a
        // colon.
        const char* xdgCurrentDesktop;
        std::optional<QString> windowManager;
        const char* running;
    } sessions[] = {
        {"", "IceWM 3.3.1 (Linux/x86_64)", "IceWM"},
        {"ICEWM", "IceWM 3.3.1 (Linux/x86_64)", "ICEWM:IceWM"},
        {"ubuntu:GNOME", std::nullopt, "ubuntu:GNOME"},
        {"XFCE", "", "XFCE"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : sessions)
        EXPECT_EQ(DesktopShortcuts::runningDesktops(c.xdgCurrentDesktop, c.windowManager), c.running) << c.running;
}

TEST(DesktopDefaults, FreshConfigurationAndBuiltInProfilesStayClearOfTheDesktops) {
    const QList<Default> fresh = freshDefaults();
    // An empty or much shortened list would have no faults either, so the length is checked before
    // the result means anything.
    ASSERT_GT(fresh.size(), 50);
    // Joined into one string, so a failure prints all the faults together.
    EXPECT_EQ(faults(fresh).join("\n").toStdString(), "");
    EXPECT_EQ(faults(withProfile(KeyboardShortcutProfile::powerLayout())).join("\n").toStdString(), "");

    // The check sees a default moved onto a desktop's or an application's combination, and a duplicate.
    const auto with = [&](Default extra) { return QList<Default>(fresh) << extra; };
    // One added default on Super+Left yields two messages, one for each holder. As the unchanged
    // list has no faults, whatever is returned comes from the added default.
    EXPECT_EQ(faults(with({"window", KeyCode::leftArrow, ModifierSet::command})),
              QStringList({"window (Super+Left): GNOME uses it for moving and tiling windows",
                           "window (Super+Left): KDE Plasma uses it for moving and tiling windows"}));
    EXPECT_EQ(faults(with({"select", KeyCode::a, ModifierSet::control})),
              QStringList{"select (Ctrl+A): every application uses it for editing"});
    EXPECT_EQ(faults(with({"bare", KeyCode::k, ModifierSet::shift})), QStringList{"bare (Shift+K): no Ctrl, Alt or Super"});
    // The palette shortcut stands first in the list, so the copy at the end is the one reported
    // and it names the palette as the other.
    EXPECT_EQ(faults(with({"again", GeneralConfig::defaultPaletteShortcutKeyCode, GeneralConfig::defaultPaletteShortcutModifiers})),
              QStringList{"again (Ctrl+Alt+Space): also Toggle Command Palette"});
}

TEST(DesktopDefaults, ATakenDefaultIsExplainedInOneSentence) {
    // Dereferences the parsed combination without a check, so it must only be given text that
    // parses.
    const auto binding = [](const char* id, const char* name, const char* combination) {
        const auto parsed = DesktopShortcuts::parse(combination);
        return ShortcutBinding{id, "m", name, parsed->first, parsed->second, ModifierMatchStrategy::sideAgnostic};
    };
    using Cause = ShortcutProblemText::Cause;
    // The sentence has three variable parts. The reason comes from the table if the combination is
    // known there for the desktop, otherwise a general phrase follows from the cause: Ctrl+Alt+K
    // with heldElsewhere speaks of another application or the window manager, Ctrl+Alt+Shift+J
    // with usedByDesktop only of the desktop. The place to change it depends on the binding: the
    // palette and settings shortcuts lead to General, the others here to Shortcuts.
    const struct {
        ShortcutBinding binding;
        Cause cause;
        const char* desktop;
        const char* sentence;
    } cases[] = {
        {binding("palette.toggle", "Toggle Command Palette", "Alt+Space"), Cause::heldElsewhere, "openbox",
         "Toggle Command Palette shortcut Alt+Space won't work: openbox uses it for the window menu; choose another in "
         "Settings > General."},
        {binding("quorlin.openSettings", "Open Settings", "Ctrl+Alt+K"), Cause::heldElsewhere, "",
         "Open Settings shortcut Ctrl+Alt+K won't work: another application or the window manager holds it; choose "
         "another in Settings > General."},
        {binding("window.leftHalf", "Left Half", "Super+Left"), Cause::heldElsewhere, "GNOME",
         "Left Half shortcut Super+Left won't work: GNOME uses it for moving and tiling windows; choose another in "
         "Settings > Shortcuts."},
        {binding("ai.x", "X", "Ctrl+Alt+Shift+J"), Cause::usedByDesktop, "",
         "X shortcut Ctrl+Alt+Shift+J won't work: the desktop uses it; choose another in Settings > Shortcuts."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutProblemText::sentence(c.binding, c.cause, c.desktop), c.sentence);
}

namespace {

// The application's modules on a fresh configuration, over fake hot keys and a workspace that has an application
// for every desktop role.
struct FreshApplication {
    // All preparation comes before the coordinator starts, because shortcuts are registered during
    // the start. Combinations marked as held, or a window manager named, after that would come too
    // late for the refusals the tests look for.
    explicit FreshApplication(const QList<DesktopShortcuts::Entry>& held, bool everySection = false,
                              std::optional<QString> windowManager = std::nullopt) {
        if (everySection) config.setConfig(everySectionOn());
        hotKeys->windowManager = std::move(windowManager);
        // Only the key and the kinds of modifiers reach the fake. The holder and use in an entry
        // are not passed on, so they cannot turn up in a message.
        for (const DesktopShortcuts::Entry& e : held)
            hotKeys->heldElsewhere.insert({e.keyCode, FakeGlobalHotKeys::kinds(e.modifiers.rawValue)});
        // An application for each role lets the launcher's shortcuts be bound on any machine; one
        // test looks for the web browser's.
        for (const QString& role : {DesktopRoles::webBrowser, DesktopRoles::fileManager, DesktopRoles::terminal,
                                    DesktopRoles::textEditor, DesktopRoles::mail, DesktopRoles::calendar,
                                    DesktopRoles::settings})
            workspace->installed.insert(role, role + ".desktop");
        PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys);
        PlatformRegistry::shared().set<Workspace>(workspace);
        coordinator = std::make_unique<ModuleCoordinator>(config);
        // Has to be set before the start, when the built-in AI actions can still contribute their
        // shortcuts.
        coordinator->builtInAIActions = &AIWiring::builtInTemplates;
        startHeadless([&] { coordinator->start(); });
    }
    ~FreshApplication() {
        // The coordinator is stopped and destroyed before its platform services leave the
        // registry. The reset also keeps these fakes from reaching the next test.
        coordinator->stop();
        coordinator.reset();
        PlatformRegistry::shared().reset<GlobalHotKeys>();
        PlatformRegistry::shared().reset<Workspace>();
    }
    // Bindings without a key are left out, which lets callers dereference keyCode without checking
    // it.
    QList<ShortcutBinding> bound() const {
        QList<ShortcutBinding> out;
        for (const ShortcutBinding& b : coordinator->shortcutRegistry().bindings())
            if (b.keyCode) out.append(b);
        return out;
    }
    // The shared wording of the problem sentences picks them out from other messages the start may
    // show.
    QStringList problems() const { return hud.messages.filter(QStringLiteral("won't work")); }

    // Declared first, so it is in place before the coordinator starts and outlasts it: messages
    // from the whole run are recorded.
    RecordingHUDPresenter hud;
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeGlobalHotKeys> hotKeys = std::make_shared<FakeGlobalHotKeys>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::unique_ptr<ModuleCoordinator> coordinator;
};

} // namespace

TEST(DesktopDefaults, EveryDefaultRegistersWhileTheDesktopsHoldTheirs) {
    // Stands outside the loop and so covers both starts, and it is destroyed after each
    // application has been stopped.
    const ExpectedLog noKeyboardWatch(QStringLiteral("com.quorlin.app.Kanata"),
                                      QStringLiteral("Could not watch for newly connected keyboards"));
    // A fresh configuration as it starts, then with every feature switched on.
    for (const bool everySection : {false, true}) {
        // Everything in the table counts as taken by somebody else, so a default that sits on one
        // of those combinations is refused here.
        FreshApplication app(DesktopShortcuts::all(), everySection);
        QStringList ids;
        for (const ShortcutBinding& b : app.bound()) {
            ids << b.id;
            // Asks the fake hot keys instead of the registry: a binding can be listed although its
            // registration was refused.
            EXPECT_TRUE(app.hotKeys->isInstalled(*b.keyCode, b.modifiers.rawValue))
                << b.id.toStdString() << " " << b.shortcutHintString().toStdString();
        }
        // The loop above checks only what is bound, and would pass if a module bound nothing.
        // These ids show that the main modules took part.
        for (const char* id : {"palette.toggle", "quorlin.openSettings", "window.leftHalf", "window.restore",
                               "clipboard.togglePalette", "appLauncher.desktop-role.web-browser"})
            EXPECT_TRUE(ids.contains(id)) << id;
        EXPECT_EQ(app.problems().join("\n").toStdString(), "") << "every section on: " << everySection;
    }
}

TEST(DesktopDefaults, ATakenDefaultIsRefusedAndReported) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    const auto palette = DesktopShortcuts::parse("Ctrl+Alt+Space");
    const auto leftHalf = DesktopShortcuts::parse("Ctrl+Alt+Super+Left");
    // Both combinations are outside the desktops' table, so the sentences can only use the general
    // reason. The name "some program" must not appear in them.
    FreshApplication app({{"some program", palette->first, palette->second, "its own use"},
                          {"some program", leftHalf->first, leftHalf->second, "its own use"}});
    EXPECT_FALSE(app.hotKeys->isInstalled(palette->first, palette->second.rawValue));
    QStringList problems = app.problems();
    // The order of the reports does not matter here, so they are sorted. Comparing the complete
    // list also shows that no other default was reported.
    problems.sort();
    EXPECT_EQ(problems,
              QStringList({"Left Half shortcut Ctrl+Alt+Super+Left won't work: another application or the window manager "
                           "holds it; choose another in Settings > Shortcuts.",
                           "Toggle Command Palette shortcut Ctrl+Alt+Space won't work: another application or the window "
                           "manager holds it; choose another in Settings > General."}));
}

// A window manager that keeps combinations the defaults use, and announces itself: the refusal names it.
TEST(DesktopDefaults, ADefaultTheRunningWindowManagerKeepsIsReportedWithItsName) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    const auto palette = DesktopShortcuts::parse("Ctrl+Alt+Space");
    const auto pasteThird = DesktopShortcuts::parse("Ctrl+Alt+Shift+3");
    // The uses given here differ on purpose from the expected wording: "its address bar" against
    // "the taskbar's address bar". The sentence has to take its text from the table, through the
    // running window manager's name, and not from these entries.
    const QList<DesktopShortcuts::Entry> held{{"IceWM", palette->first, palette->second, "its address bar"},
                                              {"IceWM", pasteThird->first, pasteThird->second, "workspaces"}};
    const QString unnamed = QStringLiteral("another application or the window manager holds it");
    // The same two combinations are refused in each case and only the announced name changes.
    // Openbox has neither of them in the table, so it gets the same general reason as no window
    // manager at all.
    const struct {
        std::optional<QString> windowManager;
        QString palette, paste;
    } cases[] = {
        {"IceWM 3.3.1 (Linux/x86_64)", "IceWM uses it for the taskbar's address bar",
         "IceWM uses it for moving windows to another workspace"},
        {"Openbox", unnamed, unnamed}, // it holds neither: no guess
        {std::nullopt, unnamed, unnamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowManager.value_or("no window manager").toStdString());
        // A new application for each case, since the window manager's name and the refusals take
        // effect at the start.
        FreshApplication app(held, false, c.windowManager);
        const QStringList problems = app.problems();
        // Looks for single sentences and not for the complete list, so this test says nothing
        // about other reports.
        EXPECT_TRUE(problems.contains("Toggle Command Palette shortcut Ctrl+Alt+Space won't work: " + c.palette +
                                      "; choose another in Settings > General."))
            << problems.join("\n").toStdString();
        EXPECT_TRUE(problems.contains("Paste Last 3 Entries (Oldest First) shortcut Ctrl+Alt+Shift+3 won't work: " +
                                      c.paste + "; choose another in Settings > Shortcuts."))
            << problems.join("\n").toStdString();
    }
}
