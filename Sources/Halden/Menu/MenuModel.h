#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One entry of the menu-bar menu, independent of the widget that shows it.
struct MenuEntry {
    enum class Kind { item, separator };

    Kind kind = Kind::item;
    QString title;
    QString action;         // the manager's action name; empty for parents and status lines
    QString shortcutText;   // a global combination shown beside the title; the menu binds no key itself
    QString toolTip;
    bool enabled = true;
    bool checked = false;
    int tag = 0;
    QVariant representedObject;
    QList<MenuEntry> submenu;

    static MenuEntry separator() { return MenuEntry{Kind::separator, {}, {}, {}, {}, true, false, 0, {}, {}}; }
    static MenuEntry item(const QString& title, const QString& action) {
        MenuEntry e;
        e.title = title;
        e.action = action;
        return e;
    }
    bool isSeparator() const { return kind == Kind::separator; }
};

// What the menu shows at the moment it opens; parts whose state is absent are left out.
struct MenuState {
    struct Timer {
        bool countdownRunning = false;
        std::optional<QString> remaining; // formatted; none when unknown
        std::optional<QString> elapsed;   // formatted stopwatch time; none when unknown
    };
    struct Displays {
        QList<std::pair<QString, QString>> profiles; // (id, name) in configured order
        bool schedulingEnabled = false;
        bool isPaused = false;
    };
    struct Tasks {
        bool showOverlay = false;
    };
    struct Routine {
        QString statusLine;
        bool isPaused = false;
        QString todaySummary;
    };
    struct Keyboard {
        std::optional<QString> layer;
        QStringList layerNames;
    };

    std::optional<Timer> timer;       // present while a countdown or the stopwatch runs
    bool dictationRecording = false;
    bool accessibilityGranted = true;
    std::optional<Displays> displays; // display module present and enabled, section enabled
    std::optional<Tasks> tasks;       // task module present and enabled, section enabled
    std::optional<Routine> routine;   // routine module present and enabled, section enabled
    std::optional<Keyboard> keyboard; // keyboard integration enabled
    bool feedbackAvailable = false;
    // The global combinations in force, as a person reads them; none leaves the item without one.
    std::optional<QString> paletteShortcut;
    std::optional<QString> settingsShortcut;
};

namespace MenuModel {

QList<MenuEntry> build(const MenuState& state);

// The item carrying the keyboard layers, when there are at least two and a current layer is known.
std::optional<MenuEntry> keyboardLayerItem(const MenuState::Keyboard& keyboard);

// "Paused for 30min", "Paused for 2h", "Paused until resumed".
QString pauseConfirmation(int minutes);

// The routine pause choices, in order; an item's tag is the position.
const QStringList& routinePauseTitles();

} // namespace MenuModel
