#pragma once

#include "HaldenCore/Sections/MouseDevice.h"

#include <QList>
#include <QString>

#include <optional>

// The USB HID keyboard usages a mouse button can send, grouped and named for the key menu, with the words a Linux
// keyboard shows (Enter, Esc, Backspace, Ctrl, Alt, Super).
namespace HIDKeyNames {

struct Key {
    quint8 usage = 0;
    QString name;
};
struct Group {
    QString title;
    QList<Key> keys;
};

const QList<Group>& groups();
// The name of the first key with that usage, else "Key 0x64".
QString label(quint8 usage);

} // namespace HIDKeyNames

// A DPI field: typed values snap to the nearest supported one (a tie keeps the smaller); the stepper moves to the
// next supported value up or down. Differences are 64-bit, so a huge typed value still snaps.
namespace DPIFieldLogic {

qint64 nearest(qint64 typed, const QList<int>& values);
int stepUp(int value, const QList<int>& values);
int stepDown(int value, const QList<int>& values);

} // namespace DPIFieldLogic

// What a button row offers and how its two menus read and write the button's action.
namespace MouseButtonLogic {

// The first menu's value: a plain action, some key, or the device value the program does not know.
struct Choice {
    enum class Kind { action, key, custom };
    Kind kind = Kind::action;
    MouseButtonAction action; // for `action`
    bool operator==(const Choice& other) const { return kind == other.kind && (kind != Kind::action || action == other.action); }
    static Choice of(MouseButtonAction a) { return {Kind::action, a}; }
    static Choice key() { return {Kind::key, {}}; }
    static Choice custom() { return {Kind::custom, {}}; }
};

bool isPlain(const MouseButtonAction& action);
// "Left Click", "Next Profile", ...
QString actionLabel(const MouseButtonAction& action);

// The action itself when unknown, else the saved one when unknown, else none.
std::optional<MouseButtonAction> customAction(const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved);
Choice choice(const MouseButtonAction& action);
// The button's action after choosing `choice`.
MouseButtonAction choose(const Choice& choice, const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved);
// The key menu's value: the key's usage, 0x04 (A) for a non-key action.
quint8 usage(const MouseButtonAction& action);

struct ActionOption {
    Choice choice;
    QString label;
};
// The plain actions the mouse lists, "Key…", then "Custom (unchanged)" when there is a custom value.
QList<ActionOption> actionOptions(const QList<MouseButtonAction>& actions, const MouseButtonAction& action,
                                  const std::optional<MouseButtonAction>& saved);
struct KeyOption {
    quint8 usage;
    QString label;
};
// Every key of the table, then the current usage when the table lacks it.
QList<KeyOption> keyOptions(quint8 current);
// The row's symbol: "3.square" for slot 2.
QString slotSymbol(int slot);

} // namespace MouseButtonLogic
