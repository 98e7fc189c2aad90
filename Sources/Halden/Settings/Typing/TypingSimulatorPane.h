#pragma once

#include "Halden/Settings/Typing/TypingSimulatorPaneModel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class HaldenHUD;
class PaneShortcutsSection;
class QNSegmentedControl;
class QNSettingsAccentButton;
class QNSettingsCard;
class QNSettingsFooterText;
class QNSettingsRow;
class QNSettingsRowDivider;
class QNSettingsSlider;
class QNSettingsStepper;
class QNSettingsToggle;
class TypingRecordingSession;
class TypingRecordingView;
class TypingSimulatorModule;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection typingSimulator{"typingSimulator"};
} // namespace SettingsSections

// Settings > Typing Simulator: where the text comes from, clean-up, start and stop with a live status, the
// shortcut and the countdown ("Typing"); speed, typos, pauses and hesitations with a page estimate and a reset
// ("Style"); the recording of the user's own rhythm ("My Typing"). Every control writes its field at once.
class TypingSimulatorPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    // Every outside effect; empty members take the application's.
    struct Environment {
        std::function<bool()> canType;                         // XTEST is there
        std::function<std::optional<QString>(QWidget*)> chooseFile; // a plain-text file, or none when cancelled
        std::function<bool(QWidget*)> confirmReset;
        std::function<bool(QWidget*)> confirmDelete;
        HaldenHUD* hud = nullptr;
        QString homePath;
    };

    TypingSimulatorPane(ConfigManager& configManager, std::shared_ptr<TypingSimulatorModule> module,
                        QWidget* parent = nullptr);
    TypingSimulatorPane(ConfigManager& configManager, std::shared_ptr<TypingSimulatorModule> module,
                        Environment environment, QWidget* parent = nullptr);
    ~TypingSimulatorPane() override;

    TypingSimulatorTab tab() const { return m_tab; }
    void setTab(TypingSimulatorTab tab);
    TypingRecordingSession& recordingSession() const { return *m_session; }
    TypingRecordingView* recordingView() const { return m_recordingView; }
    QString estimateText() const;
    bool showsPermissionCard() const;
    bool showsFileRow() const;
    bool showsRhythmToggle() const;
    QNSettingsRow* statusRow() const { return m_status; }
    // The button on show: "Start" while idle, "Stop" while typing.
    QNSettingsAccentButton* startStopButton() const;
    QNSettingsSlider* slider(const QString& title) const;

    void chooseFile();
    void startOrStop();
    void resetStyle();
    // Brings every control in line with the configuration and the module.
    void render();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildTypingTab();
    QWidget* buildStyleTab();
    QNSettingsSlider* addSlider(QNSettingsCard* card, const char* icon, const char* title, const char* subtitle,
                                double lower, double upper, double step, std::function<QString(double)> format,
                                std::function<double(const TypingSimulatorConfig&)> read,
                                std::function<void(TypingSimulatorConfig&, double)> write);
    void edit(const std::function<void(TypingSimulatorConfig&)>& change);
    void renderStatus();

    ConfigManager& m_configManager;
    std::shared_ptr<TypingSimulatorModule> m_module;
    Environment m_environment;
    std::unique_ptr<TypingRecordingSession> m_session;
    TypingSimulatorTab m_tab = TypingSimulatorTab::typing;
    bool m_canType = true;

    QNSegmentedControl* m_tabs = nullptr;
    QWidget* m_pages[3] = {};
    QNSettingsCard* m_permissionCard = nullptr;
    QWidget* m_permissionFooter = nullptr;
    QNSegmentedControl* m_source = nullptr;
    QNSettingsRowDivider* m_fileDivider = nullptr;
    QNSettingsRow* m_fileRow = nullptr;
    QNSettingsToggle* m_clean = nullptr;
    QNSettingsRow* m_status = nullptr;
    QNSettingsAccentButton* m_start = nullptr;
    QNSettingsAccentButton* m_stop = nullptr;
    QNSettingsStepper* m_countdown = nullptr;
    QNSettingsToggle* m_rhythm = nullptr;
    QNSettingsFooterText* m_estimate = nullptr;
    QString m_estimateText;
    std::optional<TypingSimulatorConfig> m_estimatedFor;
    struct SliderBinding {
        QNSettingsSlider* slider;
        QString title;
        std::function<double(const TypingSimulatorConfig&)> read;
    };
    QList<SliderBinding> m_sliders;
    TypingRecordingView* m_recordingView = nullptr;
    PaneShortcutsSection* m_shortcuts = nullptr;
};
