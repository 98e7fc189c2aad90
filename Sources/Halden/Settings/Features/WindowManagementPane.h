#pragma once

#include <QWidget>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QNSettingsToggle;

// Settings > Windows: window management on or off, Smart Open, the window shortcuts and the snap options. Every
// switch writes its own field of the windowManagement section at once; the rest of the pane exists only while
// window management is on, and switching it off changes no other stored value.
class WindowManagementPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    explicit WindowManagementPane(ConfigManager& configManager, QWidget* parent = nullptr);

    QNSettingsToggle* enabledToggle() const { return m_enabled; }
    QNSettingsToggle* smartOpenToggle() const { return m_smartOpen; }
    QNSettingsToggle* snapAnimationsToggle() const { return m_snapAnimations; }
    QNSettingsToggle* snapOverlayToggle() const { return m_snapOverlay; }
    // The shortcut list and "Advanced", shown while window management is on.
    QWidget* group() const { return m_group; }

private:
    void refresh();

    ConfigManager& m_configManager;
    QNSettingsToggle* m_enabled = nullptr;
    QWidget* m_smartOpenBlock = nullptr;
    QNSettingsToggle* m_smartOpen = nullptr;
    QNSettingsToggle* m_snapAnimations = nullptr;
    QNSettingsToggle* m_snapOverlay = nullptr;
    QWidget* m_group = nullptr;
    bool m_revealNext = false;
};
