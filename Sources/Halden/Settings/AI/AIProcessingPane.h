#pragma once

#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class AISetupView;
class QAbstractButton;
class ChatGPTAccount;
class ConfigManager;
class KeychainManager;
class OpenRouterSignIn;
class QNSegmentedControl;
class QNSettingsFooterText;
class QNSettingsNavigationRow;
class QNSettingsPane;
class QNSettingsToggle;
class QNSettingsTriggerRow;
class QStackedWidget;
class QVBoxLayout;
class SettingsHighlightState;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection aiProcessing{"aiProcessing"};
} // namespace SettingsSections

// The settings window's "AI Processing" section: the "AI Setup", "Behavior" and "Actions" tabs. Keeps no copy of
// the settings: every control reads the configuration and writes a change back at once.
class AIProcessingPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Services {
        ConfigManager& config;
        KeychainManager& keychain;
        ChatGPTAccount& account;
        OpenRouterSignIn& openRouter;
    };
    explicit AIProcessingPane(QWidget* parent = nullptr);
    explicit AIProcessingPane(Services services, QWidget* parent = nullptr);

    AIProcessingPaneModel::Tab tab() const { return m_tab; }
    void setTab(AIProcessingPaneModel::Tab tab);
    QNSettingsPane* pane() const { return m_pane; }
    QNSegmentedControl* tabControl() const { return m_tabs; }
    AISetupView* setupView() const { return m_setup; }
    QWidget* actionRow(const QString& actionId) const;
    QList<QWidget*> actionRows() const;
    QWidget* noActionsRow() const { return m_noActions; }
    QNSettingsNavigationRow* styleRulesRow() const { return m_styleRules; }
    QNSettingsToggle* copyPreviewToggle() const { return m_copyPreview; }
    QNSettingsToggle* logRequestsToggle() const { return m_logRequests; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QList<QNSettingsToggle*> builtInConstantToggles() const { return m_builtInToggles; }
    QList<QWidget*> constantRows() const;
    QAbstractButton* addConstantButton() const { return m_addConstant; }
    QAbstractButton* addActionButton() const { return m_addAction; }
    QNSettingsFooterText* shortcutsNote() const { return m_shortcutsNote; }
    QAbstractButton* revealLogButton() const { return m_revealLog; }

    // Opens the action editor for an action (none: a new one), and the style rules page.
    void editAction(const std::optional<CustomAIAction>& action);
    void showStyleRules();
    void upsertCustomAction(const CustomAIAction& action);
    // Shows the request log in the file manager, or the folder that would hold it.
    static void revealRequestLog();

private:
    QWidget* buildBehavior();
    QWidget* buildActions();
    void refresh();
    void refreshActions();
    void refreshConstants();
    void highlightChanged(const std::optional<QString>& target);

    Services m_services;
    AIProcessingPaneModel::Tab m_tab = AIProcessingPaneModel::Tab::setup;
    QNSettingsPane* m_pane = nullptr;
    QNSegmentedControl* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    AISetupView* m_setup = nullptr;
    QWidget* m_behaviorPage = nullptr;
    QWidget* m_actionsPage = nullptr;
    QNSettingsToggle* m_pasteWhenNone = nullptr;
    QNSettingsToggle* m_keepResult = nullptr;
    QNSettingsToggle* m_copyPreview = nullptr;
    QNSettingsNavigationRow* m_styleRules = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNSettingsToggle* m_logRequests = nullptr;
    QAbstractButton* m_revealLog = nullptr;
    QList<QNSettingsToggle*> m_builtInToggles;
    QVBoxLayout* m_constants = nullptr;
    std::optional<QStringList> m_constantIds;
    QAbstractButton* m_addConstant = nullptr;
    QVBoxLayout* m_actions = nullptr;
    std::optional<QString> m_actionsSignature; // none until the rows are first built
    QWidget* m_noActions = nullptr;
    QAbstractButton* m_addAction = nullptr;
    QNSettingsFooterText* m_shortcutsNote = nullptr; // while no provider is on: the shortcuts are not taken
    std::optional<CustomAIAction> m_editingAction;
    QNPagePresented* m_editor = nullptr;
    QNPagePresented* m_styleRulesPage = nullptr;
    QPointer<SettingsHighlightState> m_highlight;
};
