/*
 * Turns a key's kanata action text into editable fields for three behaviours, and those fields
 * back into text. The path starts at load, which splits the saved action up; switchBehavior
 * refills the fields of a newly chosen mode, and action writes out the text of the current one.
 * behaviorMode decides which fields count: canSave and hasUnsavedChanges look at no others.
 * Comparisons use the parsed tap-hold or tap-dance rather than its spelling. load, switchBehavior
 * and action accept a null layout and then treat no text as a tap-hold or tap-dance.
 */
#include "Halden/Settings/Keyboard/KeyboardDraft.h"

QString KeyBehaviorModes::rawValue(KeyBehaviorMode mode) {
    switch (mode) {
    case KeyBehaviorMode::press: return QStringLiteral("Shortcut");
    case KeyBehaviorMode::tapHold: return QStringLiteral("Tap / Hold");
    case KeyBehaviorMode::doublePress: return QStringLiteral("Double Press");
    }
    return {};
}

QString keyboardLayerTitle(const QString& name) {
    // The copy is needed because replace changes the string in place. Empty words survive the
    // split and the join, so two hyphens in a row come out as two spaces.
    QStringList words = QString(name).replace(QLatin1Char('-'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The texts stay separate list entries, so tap "ab" with an empty hold differs from tap "a" with
// hold "b".
QStringList KeyboardDraft::signature() const {
    return {KeyBehaviorModes::rawValue(behaviorMode), draftAction, tapAction, holdAction,
            QString::number(tapHoldTapMilliseconds), QString::number(tapHoldHoldMilliseconds),
            QString::number(doublePressMilliseconds), firstPressAction, secondPressAction};
}

// Fills the fields of the inactive modes too, so nothing of a previously loaded key is left
// behind. A plain key with source "a" and action "b" opens in press with draftAction "b", tap "a",
// hold "lctl", first press "b" and an empty second press.
void KeyboardDraft::load(const QString& action, const QString& source, const KanataLayout* layout) {
    draftAction = action;
    const auto hold = layout ? layout->tapHold(action) : std::nullopt;
    if (hold) {
        tapAction = hold->tapAction;
        holdAction = hold->holdAction;
        tapHoldTapMilliseconds = hold->tapMilliseconds;
        tapHoldHoldMilliseconds = hold->holdMilliseconds;
    } else {
        // The tap side starts from the key's own name, not from its current action.
        tapAction = source;
        holdAction = QString::fromLatin1(defaultHoldAction);
        tapHoldTapMilliseconds = tapHoldHoldMilliseconds = defaultTapHoldMilliseconds;
    }
    // A tap-dance takes precedence over a tap-hold for the mode. The early return keeps the
    // assignments below from overwriting the fields just read from it.
    if (const auto dance = layout ? layout->tapDance(action) : std::nullopt) {
        behaviorMode = KeyBehaviorMode::doublePress;
        doublePressMilliseconds = dance->timeoutMilliseconds;
        firstPressAction = dance->singleAction;
        secondPressAction = dance->doubleAction;
        return;
    }
    behaviorMode = hold ? KeyBehaviorMode::tapHold : KeyBehaviorMode::press;
    firstPressAction = action;
    secondPressAction.clear();
    doublePressMilliseconds = defaultDoublePressMilliseconds;
}

void KeyboardDraft::switchBehavior(KeyBehaviorMode mode, const KanataLayout::Key& key, const KanataLayout* layout) {
    // Choosing the current mode again must do nothing, since the code below would replace the
    // user's edits with the saved values.
    if (mode == behaviorMode) return;
    // The values come from the saved action in key, not from the draft, so leaving a mode and
    // coming back to it drops the edits made there.
    const auto hold = layout ? layout->tapHold(key.action) : std::nullopt;
    const auto dance = layout ? layout->tapDance(key.action) : std::nullopt;
    switch (mode) {
    case KeyBehaviorMode::tapHold:
        tapAction = hold ? hold->tapAction : key.source;
        holdAction = hold ? hold->holdAction : QString::fromLatin1(defaultHoldAction);
        tapHoldTapMilliseconds = hold ? hold->tapMilliseconds : defaultTapHoldMilliseconds;
        tapHoldHoldMilliseconds = hold ? hold->holdMilliseconds : defaultTapHoldMilliseconds;
        break;
    case KeyBehaviorMode::doublePress:
        doublePressMilliseconds = dance ? dance->timeoutMilliseconds : defaultDoublePressMilliseconds;
        firstPressAction = dance ? dance->singleAction : key.action;
        secondPressAction = dance ? dance->doubleAction : QString();
        break;
    case KeyBehaviorMode::press:
        // A tap-dance collapses to its single-press action and a tap-hold to the key's own name:
        // source "caps" with "(tap-hold 180 180 esc lctl)" becomes "caps", not "esc". Other
        // actions are kept as saved.
        draftAction = dance ? dance->singleAction : hold ? key.source : key.action;
        break;
    }
    behaviorMode = mode;
}

QString KeyboardDraft::action(const KanataLayout::Key& key, const KanataLayout* layout) const {
    switch (behaviorMode) {
    case KeyBehaviorMode::press: return draftAction;
    case KeyBehaviorMode::tapHold: {
        const KanataTapHold wanted{tapHoldTapMilliseconds, tapHoldHoldMilliseconds, tapAction, holdAction};
        // A text that already means exactly the draft (an alias, say) stays as written.
        if (layout)
            for (const QString& candidate : {key.action, draftAction})
                if (layout->tapHold(candidate) == wanted) return candidate;
        // Both action texts go into a single arg call, so a "%" marker inside the tap text is not
        // taken for the place of the hold text. Times 180 and 180 with "a" and "lctl" give
        // "(tap-hold 180 180 a lctl)".
        return QStringLiteral("(tap-hold %1 %2 %3 %4)")
            .arg(tapHoldTapMilliseconds).arg(tapHoldHoldMilliseconds).arg(tapAction, holdAction);
    }
    case KeyBehaviorMode::doublePress:
        return QStringLiteral("(tap-dance %1 (%2 %3))").arg(doublePressMilliseconds).arg(firstPressAction, secondPressAction);
    }
    return draftAction;
}

bool KeyboardDraft::canSave() const {
    switch (behaviorMode) {
    case KeyBehaviorMode::press: return !draftAction.isEmpty();
    case KeyBehaviorMode::tapHold: return !tapAction.isEmpty() && !holdAction.isEmpty();
    case KeyBehaviorMode::doublePress: return !firstPressAction.isEmpty() && !secondPressAction.isEmpty();
    }
    return false;
}

bool KeyboardDraft::hasUnsavedChanges(const KanataLayout::Key& key, const KanataLayout& layout) const {
    const auto hold = layout.tapHold(key.action);
    const auto dance = layout.tapDance(key.action);
    switch (behaviorMode) {
    // A saved tap-hold or tap-dance always counts as changed here, whatever draftAction holds,
    // because the mode itself differs from the saved one.
    case KeyBehaviorMode::press: return dance || hold || draftAction != key.action;
    case KeyBehaviorMode::tapHold:
        // Times and both actions are compared as parsed values, so an alias and the written-out
        // tap-hold it stands for count as equal.
        return !hold || *hold != KanataTapHold{tapHoldTapMilliseconds, tapHoldHoldMilliseconds, tapAction, holdAction};
    case KeyBehaviorMode::doublePress:
        return !dance || *dance != KanataTapDance{doublePressMilliseconds, firstPressAction, secondPressAction};
    }
    return false;
}

QList<KeyboardDraft::HoldOption> KeyboardDraft::holdOptions(const KanataLayout& layout, const QString& selectedLayer) const {
    QList<HoldOption> options{{"lctl", "Ctrl"},        {"lalt", "Alt"},        {"lsft", "Shift"},
                              {"lmet", "Super"},       {"rctl", "Right Ctrl"}, {"ralt", "Right Alt"},
                              {"rsft", "Right Shift"}, {"rmet", "Right Super"}};
    // The selected layer is not offered as its own hold target. A layer "nav-keys" adds the value
    // "(layer-toggle nav-keys)" with the label "Nav Keys Layer".
    for (const QString& name : layout.layerNames())
        if (name != selectedLayer)
            options.append({QStringLiteral("(layer-toggle %1)").arg(name), keyboardLayerTitle(name) + QStringLiteral(" Layer")});
    const bool offered = std::any_of(options.begin(), options.end(), [&](const HoldOption& o) { return o.value == holdAction; });
    // A hold action outside the list, such as one typed by hand in the configuration, is appended,
    // so the current value is among the options.
    if (!offered) options.append({holdAction, layout.readableAction(holdAction)});
    return options;
}

// The order of the appends is the order of the returned list. Removal follows the draft's mode,
// while restore compares the saved action with the key's own name and ignores the draft.
QList<KeyAction> KeyboardDraft::keyActions(const KanataLayout::Key& key, const KanataLayout& layout) const {
    QList<KeyAction> actions;
    if (hasUnsavedChanges(key, layout)) actions.append(KeyAction::discard);
    if (behaviorMode == KeyBehaviorMode::doublePress) actions.append(KeyAction::removeDoublePress);
    if (behaviorMode == KeyBehaviorMode::tapHold) actions.append(KeyAction::removeHold);
    if (key.action != key.source) actions.append(KeyAction::restore);
    return actions;
}
