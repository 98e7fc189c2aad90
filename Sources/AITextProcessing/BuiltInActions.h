#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/OutputMode.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QList>
#include <QString>

#include <optional>

// The fixed template of a built-in AI action.
struct AIAction {
    QString id;
    QString displayName;
    QString actionDescription;
    QString systemPrompt;
    OutputMode outputMode = OutputMode::replaceClipboard;
    quint16 keyCode = 0;
    ModifierSet modifiers;
    QString shortcutHint; // the default shortcut as the user reads it

    // A transient configured action for running the template directly: every user constant, one version, no
    // shortcut, no overrides, no instruction input, no questions.
    CustomAIAction transientAction() const;
};

// The eleven actions offered out of the box, all on Ctrl+Alt plus a letter.
namespace BuiltInActions {

const QList<AIAction>& all();
std::optional<AIAction> action(const QString& id);

} // namespace BuiltInActions
