#pragma once

#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a key does, as the behaviour editor offers it.
enum class KeyBehaviorMode { press, tapHold, doublePress };
namespace KeyBehaviorModes {
inline constexpr KeyBehaviorMode allCases[] = {KeyBehaviorMode::press, KeyBehaviorMode::tapHold,
                                               KeyBehaviorMode::doublePress};
QString rawValue(KeyBehaviorMode mode); // "Shortcut", "Tap / Hold", "Double Press"
} // namespace KeyBehaviorModes

// The key actions offered under the behaviour cards.
enum class KeyAction { discard, removeDoublePress, removeHold, restore };

// A layer name for people: "nav-keys" reads "Nav Keys".
QString keyboardLayerTitle(const QString& name);

// The behaviour editor's draft of one key, and its translation from and to kanata's action text.
struct KeyboardDraft {
    static constexpr auto defaultHoldAction = "lctl";
    static constexpr int defaultTapHoldMilliseconds = 180;
    static constexpr int defaultDoublePressMilliseconds = 200;

    QString draftAction;
    KeyBehaviorMode behaviorMode = KeyBehaviorMode::press;
    QString tapAction;
    QString holdAction = QString::fromLatin1(defaultHoldAction);
    qint64 tapHoldTapMilliseconds = defaultTapHoldMilliseconds;
    qint64 tapHoldHoldMilliseconds = defaultTapHoldMilliseconds;
    qint64 doublePressMilliseconds = defaultDoublePressMilliseconds;
    QString firstPressAction;
    QString secondPressAction;

    // Behaviour, the eight fields' texts, in that order; any change of a field changes it.
    QStringList signature() const;

    // Fills the draft from a key's saved action (a tap-dance opens in Double Press, a tap-hold in Tap / Hold).
    void load(const QString& action, const QString& source, const KanataLayout* layout);
    // Switches the mode, setting the new mode's fields again from the key's saved action.
    void switchBehavior(KeyBehaviorMode mode, const KanataLayout::Key& key, const KanataLayout* layout);
    // The action text the draft stands for.
    QString action(const KanataLayout::Key& key, const KanataLayout* layout) const;
    // The chosen mode has no empty field.
    bool canSave() const;
    // The draft differs from the key's saved action.
    bool hasUnsavedChanges(const KanataLayout::Key& key, const KanataLayout& layout) const;

    struct HoldOption {
        QString value;
        QString label;
        bool operator==(const HoldOption&) const = default;
    };
    QList<HoldOption> holdOptions(const KanataLayout& layout, const QString& selectedLayer) const;
    QList<KeyAction> keyActions(const KanataLayout::Key& key, const KanataLayout& layout) const;

    bool operator==(const KeyboardDraft&) const = default;
};
