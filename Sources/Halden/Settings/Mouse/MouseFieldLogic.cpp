/*
 * Holds the rules behind the mouse editors as functions without widgets: naming keyboard usages,
 * snapping and stepping numbers, and translating between a button's action and its menu entries.
 * For a button, actionOptions lists the entries, choice tells which one fits the current action,
 * and choose turns a picked entry into the next action. The table built in groups serves both
 * label and keyOptions, so a key added there gains its name and its menu entry at once.
 */
#include "Halden/Settings/Mouse/MouseFieldLogic.h"

#include <cstdlib>

namespace HIDKeyNames {

const QList<Group>& groups() {
    // Built on the first call and kept from then on, so callers may hold the returned reference.
    // The language guarantees that concurrent first calls build it once.
    static const QList<Group> table = [] {
        QList<Group> g;
        Group letters{QStringLiteral("Letters"), {}};
        // The usages run without a gap from 0x04 for A to 0x1D for Z.
        for (int i = 0; i < 26; ++i) letters.keys.append({quint8(0x04 + i), QString(QChar(u'A' + i))});
        Group numbers{QStringLiteral("Numbers"), {}};
        // The digits 1 to 9 take 0x1E to 0x26. Zero comes after nine in the usage order, so it is
        // added separately as 0x27.
        for (int i = 0; i < 9; ++i) numbers.keys.append({quint8(0x1E + i), QString::number(i + 1)});
        numbers.keys.append({0x27, QStringLiteral("0")});
        Group keys{QStringLiteral("Keys"),
                   {{0x28, QStringLiteral("Enter")}, {0x29, QStringLiteral("Esc")}, {0x2A, QStringLiteral("Backspace")},
                    {0x2B, QStringLiteral("Tab")}, {0x2C, QStringLiteral("Space")}}};
        // The table skips 0x32, so label gives "Key 0x32" for it.
        Group symbols{QStringLiteral("Symbols"),
                      {{0x2D, QStringLiteral("-")}, {0x2E, QStringLiteral("=")}, {0x2F, QStringLiteral("[")},
                       {0x30, QStringLiteral("]")}, {0x31, QStringLiteral("\\")}, {0x33, QStringLiteral(";")},
                       {0x34, QStringLiteral("'")}, {0x35, QStringLiteral("`")}, {0x36, QStringLiteral(",")},
                       {0x37, QStringLiteral(".")}, {0x38, QStringLiteral("/")}}};
        Group function{QStringLiteral("Function Keys"), {}};
        // F1 is 0x3A and F12 is 0x45.
        for (int i = 0; i < 12; ++i) function.keys.append({quint8(0x3A + i), QStringLiteral("F%1").arg(i + 1)});
        Group arrows{QStringLiteral("Arrows"),
                     {{0x52, QStringLiteral("Up Arrow")}, {0x51, QStringLiteral("Down Arrow")},
                      {0x50, QStringLiteral("Left Arrow")}, {0x4F, QStringLiteral("Right Arrow")}}};
        Group modifiers{QStringLiteral("Modifiers"),
                        {{0xE0, QStringLiteral("Left Ctrl")}, {0xE1, QStringLiteral("Left Shift")}, {0xE2, QStringLiteral("Left Alt")},
                         {0xE3, QStringLiteral("Left Super")}, {0xE4, QStringLiteral("Right Ctrl")}, {0xE5, QStringLiteral("Right Shift")},
                         {0xE6, QStringLiteral("Right Alt")}, {0xE7, QStringLiteral("Right Super")}}};
        // This order, and the order within the groups, is the order of the key menu.
        g << letters << numbers << keys << symbols << function << arrows << modifiers;
        return g;
    }();
    return table;
}

QString label(quint8 usage) {
    for (const Group& group : groups())
        for (const Key& key : group.keys)
            if (key.usage == usage) return key.name;
    // Two digits, padded with a zero: usage 10 gives "Key 0x0A". Upper case is applied to the
    // digits alone, so the "x" stays small.
    return QStringLiteral("Key 0x") + QStringLiteral("%1").arg(usage, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace HIDKeyNames

namespace DPIFieldLogic {

qint64 nearest(qint64 typed, const QList<int>& values) {
    // Without a list there is nothing to snap to, and the typed number comes back unchanged,
    // whatever its size.
    if (values.isEmpty()) return typed;
    qint64 best = values.first();
    // Differences of a 64-bit typed value and an int fit in an unsigned 64-bit magnitude.
    const auto distance = [typed](qint64 v) {
        // The larger number is put first, because an unsigned subtraction the other way round
        // would wrap to a huge distance.
        return typed >= v ? quint64(typed) - quint64(v) : quint64(v) - quint64(typed);
    };
    for (int v : values)
        if (distance(v) < distance(best)) best = v;
    return best;
}

int stepUp(int value, const QList<int>& values) {
    // Relies on an ascending list, where the first larger value is also the next one. The start
    // need not be listed: from 850 with 800 and 1000 this gives 1000. At or above the top the
    // value stays.
    for (int v : values)
        if (v > value) return v;
    return value;
}

int stepDown(int value, const QList<int>& values) {
    // Walks the ascending list from its end, so the first smaller value is the nearest below: 850
    // with 800 and 1000 gives 800.
    for (auto it = values.crbegin(); it != values.crend(); ++it)
        if (*it < value) return *it;
    return value;
}

} // namespace DPIFieldLogic

namespace MouseButtonLogic {

using K = MouseButtonAction::Kind;

// Key and unknown actions are held apart because the action menu gives each of these kinds one
// entry of its own.
bool isPlain(const MouseButtonAction& action) { return action.kind() != K::key && action.kind() != K::unknown; }

QString actionLabel(const MouseButtonAction& action) {
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later.
    switch (action.kind()) {
    case K::leftClick: return QStringLiteral("Left Click");
    case K::rightClick: return QStringLiteral("Right Click");
    case K::middleClick: return QStringLiteral("Middle Click");
    case K::back: return QStringLiteral("Back");
    case K::forward: return QStringLiteral("Forward");
    case K::dpiUp: return QStringLiteral("DPI Up");
    case K::dpiDown: return QStringLiteral("DPI Down");
    case K::dpiCycle: return QStringLiteral("DPI Cycle");
    case K::profileCycle: return QStringLiteral("Next Profile");
    case K::scrollUp: return QStringLiteral("Scroll Up");
    case K::scrollDown: return QStringLiteral("Scroll Down");
    case K::disabled: return QStringLiteral("Disabled");
    case K::key: return HIDKeyNames::label(action.usage());
    case K::unknown: return QStringLiteral("Custom (unchanged)");
    }
    return {};
}

std::optional<MouseButtonAction> customAction(const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved) {
    if (action.kind() == K::unknown) return action;
    // Keeps the device's value within reach after another choice: with an unknown value saved and
    // Left Click current, the custom entry is still offered and leads back to it.
    if (saved && saved->kind() == K::unknown) return saved;
    return std::nullopt;
}

Choice choice(const MouseButtonAction& action) {
    if (action.kind() == K::unknown) return Choice::custom();
    if (action.kind() == K::key) return Choice::key();
    return Choice::of(action);
}

MouseButtonAction choose(const Choice& c, const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved) {
    switch (c.kind) {
    case Choice::Kind::action: return c.action;
    // An action that is a key already keeps its usage; any other starts with 0x04, the A key.
    case Choice::Kind::key: return action.kind() == K::key ? action : MouseButtonAction::key(0x04);
    // If neither the action nor the saved one is unknown, the current action stays.
    case Choice::Kind::custom: return customAction(action, saved).value_or(action);
    }
    return action;
}

quint8 usage(const MouseButtonAction& action) { return action.kind() == K::key ? action.usage() : 0x04; }

QList<ActionOption> actionOptions(const QList<MouseButtonAction>& actions, const MouseButtonAction& action,
                                  const std::optional<MouseButtonAction>& saved) {
    QList<ActionOption> options;
    // Key actions in the mouse's list add no entries of their own; the single "Key…" entry below
    // stands for them all.
    for (const MouseButtonAction& a : actions)
        if (isPlain(a)) options.append({Choice::of(a), actionLabel(a)});
    options.append({Choice::key(), QStringLiteral("Key\u2026")});
    if (customAction(action, saved)) options.append({Choice::custom(), QStringLiteral("Custom (unchanged)")});
    return options;
}

QList<KeyOption> keyOptions(quint8 current) {
    QList<KeyOption> options;
    bool listed = false;
    for (const HIDKeyNames::Group& group : HIDKeyNames::groups())
        for (const HIDKeyNames::Key& key : group.keys) {
            options.append({key.usage, key.name});
            listed = listed || key.usage == current;
        }
    // A usage outside the table still needs an entry, or the menu could not show it as selected:
    // 0x64 is added at the end as "Key 0x64".
    if (!listed) options.append({current, HIDKeyNames::label(current)});
    return options;
}

// Slots count from 0 and symbols from 1, so slot 0 gives "1.square".
QString slotSymbol(int slot) { return QStringLiteral("%1.square").arg(slot + 1); }

} // namespace MouseButtonLogic
