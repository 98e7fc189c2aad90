#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class PaneShortcutsSection;
class QNSettingsAccentButton;
class QNSettingsAdvanced;
class QNSettingsToggle;
class TextCleanupModule;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection textCleanup{"textCleanup"};
} // namespace SettingsSections

// Settings > Text Cleanup: the eight clean-up rules (four of them under "Advanced › More Rules"), each switch
// writing its own field of the textCleanup section at once; "Clean Clipboard" cleans the clipboard through the
// module with the rules stored at that moment (nothing without a module); the module's two shortcuts.
class TextCleanupPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    TextCleanupPane(ConfigManager& configManager, std::shared_ptr<TextCleanupModule> module, QWidget* parent = nullptr);

    // The switches in the order of the pane, the first four in the upper card.
    const QList<QNSettingsToggle*>& toggles() const { return m_toggles; }
    QNSettingsAccentButton* cleanClipboardButton() const { return m_cleanClipboard; }
    PaneShortcutsSection* shortcuts() const { return m_shortcuts; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }

private:
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<TextCleanupModule> m_module;
    QList<QNSettingsToggle*> m_toggles;
    QNSettingsAccentButton* m_cleanClipboard = nullptr;
    PaneShortcutsSection* m_shortcuts = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
};
