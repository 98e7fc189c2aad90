/*
 * Turns the stored AI settings into the texts the pane's rows show and carries edits of those rows
 * back. The functions keep no state: readers work on the value or section they are given, writers
 * go through the ConfigManager. Additions, removals and switches change the configuration inside
 * updateConfig. Edits of one existing entry work on a copy that is assigned back only when the id
 * was found, so an edit for an entry that has gone writes nothing.
 */
#include "Halden/Settings/AI/AIProcessingPaneModel.h"

#include "Halden/Coordinator/AIWiring.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/Config/ConfigManager.h"

#include <QUuid>

namespace AIProcessingPaneModel {

QString title(Tab tab) {
    switch (tab) {
    case Tab::setup: return QStringLiteral("AI Setup");
    case Tab::behavior: return QStringLiteral("Behavior");
    case Tab::actions: return QStringLiteral("Actions");
    }
    return {};
}

Tab tabForHighlight(const QString& targetId, Tab current) {
    return targetId.startsWith(QLatin1String("ai.")) ? Tab::actions : current;
}

// Only the space character separates pieces, so a line break stays inside its piece. With words =
// 4, "Be brief and very polite" has five pieces and gives "Be brief and very…". Runs of spaces
// shrink to one when the text is cut, while a text that is short enough comes back untouched.
QString truncated(const QString& text, int words) {
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() <= words) return text;
    return QStringList(pieces.mid(0, words)).join(QLatin1Char(' ')) + QChar(0x2026);
}

QString styleRulesValue(const QString& rules) {
    const QString trimmed = rules.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("None") : truncated(trimmed, 4);
}

// Any other string, an empty one included, gets the label of the paste mode.
QString outputModeLabel(const QString& outputMode) {
    if (outputMode == QLatin1String("showPreview")) return QStringLiteral("Show Preview");
    if (outputMode == QLatin1String("explainedPreview")) return QStringLiteral("Preview with Explanation");
    return QStringLiteral("Paste / Replace Selection");
}

QStringList actionRowDetails(const CustomAIAction& action) {
    QStringList details{outputModeLabel(action.outputMode)};
    if (action.askQuestions) details.append(QStringLiteral("• Q&A"));
    // A count of 0 or 1 adds nothing. An explained preview with questions and 3 versions gives
    // "Preview with Explanation", "• Q&A", "• 3 versions".
    if (action.numberOfVersions >= 2) details.append(QStringLiteral("• %1 versions").arg(action.numberOfVersions));
    return details;
}

void upsertCustomAction(ConfigManager& config, const CustomAIAction& action) {
    config.updateConfig([&](HaldenConfig& c) {
        auto& actions = c.aiProcessing.customActions;
        const auto found = std::find_if(actions.begin(), actions.end(), [&](const CustomAIAction& a) { return a.id == action.id; });
        if (found != actions.end()) *found = action;
        else actions.append(action);
    });
}

void deleteCustomAction(ConfigManager& config, const QString& id) {
    config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.customActions.removeIf([&](const CustomAIAction& a) { return a.id == id; }); });
    config.deleteCustomAIAction(id);
}

// Key code and modifiers are stored together. A keyCode without a value is stored as such, which
// leaves the action without a key.
void setActionShortcut(ConfigManager& config, const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers) {
    HaldenConfig c = config.config();
    for (CustomAIAction& a : c.aiProcessing.customActions) {
        if (a.id != id) continue;
        a.keyCode = keyCode;
        a.modifiers = modifiers;
        config.setConfig(c);
        return;
    }
}

bool isBuiltInConstantOn(const AIProcessingConfig& ai, BuiltInConstantKey key) {
    return ai.enabledBuiltInConstants.contains(Json::rawValue(key));
}

void setBuiltInConstant(ConfigManager& config, BuiltInConstantKey key, bool on) {
    // Without this check, switching on twice would append the raw value twice. Switching off needs
    // no check, because removeAll does nothing when the value is absent.
    if (on && isBuiltInConstantOn(config.config().aiProcessing, key)) return;
    const QString raw = Json::rawValue(key);
    config.updateConfig([&](HaldenConfig& c) {
        QStringList& list = c.aiProcessing.enabledBuiltInConstants;
        if (on) list.append(raw);
        else list.removeAll(raw);
    });
}

QString newIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString providerName(const AIProviderEntry& entry) { return entry.name.isEmpty() ? AIProviderKind(entry).name() : entry.name; }

QString addConstant(ConfigManager& config) {
    const QString id = newIdentifier();
    // Key and value start empty, so the id is all that tells two new constants apart.
    config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.userConstants.append(UserConstant{id, QString(), QString()}); });
    return id;
}

void removeConstant(ConfigManager& config, const QString& id) {
    config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.userConstants.removeIf([&](const UserConstant& u) { return u.id == id; }); });
}

// Shared by the two setters below. The change is applied to the first constant with the id, in a
// copy of the configuration.
static void editConstant(ConfigManager& config, const QString& id, const std::function<void(UserConstant&)>& change) {
    HaldenConfig c = config.config();
    for (UserConstant& u : c.aiProcessing.userConstants) {
        if (u.id != id) continue;
        change(u);
        config.setConfig(c);
        return;
    }
}

void setConstantKey(ConfigManager& config, const QString& id, const QString& key) {
    editConstant(config, id, [&](UserConstant& u) { u.key = key; });
}

void setConstantValue(ConfigManager& config, const QString& id, const QString& value) {
    editConstant(config, id, [&](UserConstant& u) { u.value = value; });
}

QString shortcutsNote(const AIProcessingConfig& ai) {
    if (AIWiring::hasActiveProvider(ai)) return {};
    return QStringLiteral("No AI provider is connected, so these shortcuts are not taken and stay with your other "
                          "applications. Connect one under AI Setup and they work at once.");
}

} // namespace AIProcessingPaneModel
