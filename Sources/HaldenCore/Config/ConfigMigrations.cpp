#include "HaldenCore/Config/ConfigManager.h"

#include <QSet>

// One-time and every-load steps that bring an older configuration up to date. Each change goes through the
// ordinary assignment, so it is saved and notified like any other.

namespace {

const QString terminalCommandsActionId = QStringLiteral("ai.terminalCommands");
const QString explainActionId = QStringLiteral("ai.explain");

const QString olderExplainPrompt = QStringLiteral(
    "Explain the text provided inside <input> tags in simple, easy-to-understand terms. Assume the reader has no "
    "specialized knowledge of the subject.");
const QString newerExplainPrompt = QStringLiteral(
    "Explain the text provided inside <input> tags in simple, easy-to-understand terms. If <instructions> tags are "
    "present, focus on what the user asks there. Otherwise, explain the text generally. Assume the reader has no "
    "specialized knowledge of the subject.");
const QString olderExplainDescription =
    QStringLiteral("Explains copied text in simple, easy-to-understand terms. Shows result in a preview panel.");
const QString newerExplainDescription =
    QStringLiteral("Explains copied text, optionally focusing on what you specify. Shows result in a preview panel.");

// A modifier key on its own: its key code with no modifiers, or with exactly both sides of its own kind.
bool isLoneModifier(std::optional<quint16> keyCode, std::optional<ModifierSet> modifiers) {
    if (!keyCode || !modifiers) return false;
    quint16 ownPair = 0;
    switch (*keyCode) {
    case 54: case 55: ownPair = 0xC0; break; // Command
    case 56: case 60: ownPair = 0x0C; break; // Shift
    case 58: case 61: ownPair = 0x30; break; // Option
    case 59: case 62: ownPair = 0x03; break; // Control
    default: return false;
    }
    return modifiers->rawValue == 0 || modifiers->rawValue == ownPair;
}

} // namespace

void ConfigManager::migrateWebsiteBindings() {
    QList<AppLauncherBinding> websiteBindings;
    for (const AppLauncherBinding& b : m_config.applicationLauncher.bindings)
        if (b.websiteURL) websiteBindings.append(b);
    if (websiteBindings.isEmpty()) return;

    QSet<QString> knownTemplates;
    for (const WebSearchSite& site : m_config.webSearch.sites) knownTemplates.insert(site.urlTemplate.toLower());

    QList<WebSearchSite> newSites;
    for (const AppLauncherBinding& b : websiteBindings) {
        if (knownTemplates.contains(b.websiteURL->toLower())) continue;
        newSites.append(WebSearchSite{b.id, QString(), b.displayName, *b.websiteURL, QStringLiteral("globe"),
                                      std::nullopt, b.logoData, b.alias, b.keyCode, b.modifiers});
    }
    if (!newSites.isEmpty()) updateConfig([&](HaldenConfig& c) { c.webSearch.sites.append(newSites); });
    updateConfig([](HaldenConfig& c) {
        c.applicationLauncher.bindings.removeIf([](const AppLauncherBinding& b) { return b.websiteURL.has_value(); });
    });
}

void ConfigManager::migrateTerminalCommandsOutputMode() {
    if (m_config.aiProcessing.didUpgradeTerminalCommandsOutput) return;
    updateConfig([](HaldenConfig& c) { c.aiProcessing.didUpgradeTerminalCommandsOutput = true; });
    const qsizetype count = m_config.aiProcessing.customActions.size();
    for (qsizetype i = 0; i < count; ++i) {
        const CustomAIAction& action = m_config.aiProcessing.customActions.at(i);
        if (action.id != terminalCommandsActionId || action.outputMode != QStringLiteral("showPreview")) continue;
        updateConfig([i](HaldenConfig& c) { c.aiProcessing.customActions[i].outputMode = QStringLiteral("explainedPreview"); });
    }
}

void ConfigManager::migrateExplainInput() {
    if (m_config.aiProcessing.didUpgradeExplainInput) return;
    updateConfig([](HaldenConfig& c) { c.aiProcessing.didUpgradeExplainInput = true; });
    const qsizetype count = m_config.aiProcessing.customActions.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_config.aiProcessing.customActions.at(i).id != explainActionId) continue;
        updateConfig([i](HaldenConfig& c) {
            CustomAIAction& action = c.aiProcessing.customActions[i];
            action.promptForInput = true;
            if (action.systemPrompt == olderExplainPrompt) action.systemPrompt = newerExplainPrompt;
            if (action.actionDescription == olderExplainDescription) action.actionDescription = newerExplainDescription;
        });
    }
}

void ConfigManager::dropModifierOnlyShortcuts() {
    const QList<ShortcutBinding> overrides = m_shortcutOverrides; // as they are before any is removed
    const auto overrideFor = [&](const QString& id) -> const ShortcutBinding* {
        for (const ShortcutBinding& b : overrides)
            if (b.id == id) return &b;
        return nullptr;
    };

    QList<DictationProfile> profiles = m_config.transcription.profiles;
    profiles.removeIf([&](const DictationProfile& p) {
        if (!isLoneModifier(p.keyCode, p.modifiers)) return false;
        const ShortcutBinding* over = overrideFor(p.shortcutId());
        return !over || isLoneModifier(over->keyCode, over->modifiers);
    });
    // Those left on a lone modifier stay because their override names a real key.
    for (DictationProfile& p : profiles) {
        if (!isLoneModifier(p.keyCode, p.modifiers)) continue;
        p.keyCode.reset();
        p.modifiers.reset();
    }
    if (profiles != m_config.transcription.profiles)
        updateConfig([&](HaldenConfig& c) { c.transcription.profiles = profiles; });

    const auto lone = [](const ShortcutBinding& b) { return isLoneModifier(b.keyCode, b.modifiers); };
    if (std::any_of(overrides.begin(), overrides.end(), lone)) {
        QList<ShortcutBinding> kept = overrides;
        kept.removeIf(lone);
        setShortcutOverrides(kept);
    }
}
