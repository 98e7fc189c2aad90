#pragma once

#include "HaldenCore/Sections/SearchConfig.h"

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class HaldenConfig;

class QNMenuButton;
class QNPagePresented;
class QNSettingsAccentButton;
class QNSettingsAdvanced;
class QNSettingsNavigationRow;
class QNSettingsPane;
class QNSettingsRow;
class QNSettingsRowList;
class QNSettingsToggle;
class TriggerField;

// Settings > Search Palette: the general-search sources, the file search length, the palette's display options,
// Ask AI in the results (with its prompt and provider page), the inline calculator and, under Advanced, the logo
// and the six one-character filter triggers; and the reset of the whole search section. Every control writes the
// configuration at once; the palette reads it when it needs it.
class SearchPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    explicit SearchPane(ConfigManager& configManager, QWidget* parent = nullptr);

    // True while the "Prompt and Provider" page is up.
    bool showAIChatEdit() const;
    // True while the reset confirmation is up.
    bool showResetConfirmation() const { return m_resetAlert != nullptr; }
    // What "Reset" does: asks first.
    void confirmReset();

    QNSettingsPane* pane() const { return m_pane; }
    // The source rows in the order shown.
    QList<QNSettingsToggle*> sourceRows() const;
    QNSettingsToggle* sourceRow(GeneralSearchSource source) const { return m_sourceRows.value(source); }
    QWidget* minimumLengthBlock() const { return m_minLengthBlock; }
    QNMenuButton* minimumLengthMenu() const { return m_minLength; }
    QNSettingsToggle* deepSearchToggle() const { return m_deepSearch; }
    QNSettingsToggle* filterHintsToggle() const { return m_filterHints; }
    QNSettingsToggle* rememberPositionToggle() const { return m_rememberPosition; }
    QNSettingsToggle* askAIToggle() const { return m_askAI; }
    QWidget* promptBlock() const { return m_promptBlock; }
    QNSettingsNavigationRow* promptRow() const { return m_promptRow; }
    QNSettingsToggle* calculatorToggle() const { return m_calculator; }
    QWidget* calculatorOptions() const { return m_calculatorOptions; }
    QNMenuButton* decimalSeparatorMenu() const { return m_decimalSeparator; }
    QNSettingsToggle* autoConvertToggle() const { return m_autoConvert; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsToggle* showLogoToggle() const { return m_showLogo; }
    QList<TriggerField*> triggerFields() const { return m_triggers; }
    QNSettingsAccentButton* resetButton() const { return m_resetButton; }
    QMessageBox* resetConfirmation() const { return m_resetAlert; }
    QNPagePresented* aiChatPresented() const { return m_aiChat; }

private:
    QWidget* buildSourcesCard();
    QWidget* buildAskAICard();
    QWidget* buildCalculatorCard();
    QWidget* buildAdvanced();
    QWidget* buildResetCard();
    void rebuildSources(const HaldenConfig& config);
    // Shows the stored values; rows that come and go follow at once, or animated after their own switch.
    void showStoredValues();
    void edit(const std::function<void(HaldenConfig&)>& change, bool animateReveal = false);

    ConfigManager& m_config;
    QNSettingsPane* m_pane;
    QNSettingsRowList* m_sourceList = nullptr;
    QList<GeneralSearchSource> m_listedSources;
    QMap<GeneralSearchSource, QNSettingsToggle*> m_sourceRows;
    QWidget* m_minLengthBlock = nullptr;
    QNMenuButton* m_minLength = nullptr;
    QNSettingsToggle* m_deepSearch = nullptr;
    QNSettingsToggle* m_filterHints = nullptr;
    QNSettingsToggle* m_rememberPosition = nullptr;
    QNSettingsToggle* m_askAI = nullptr;
    QWidget* m_promptBlock = nullptr;
    QNSettingsNavigationRow* m_promptRow = nullptr;
    QNSettingsToggle* m_calculator = nullptr;
    QWidget* m_calculatorOptions = nullptr;
    QNMenuButton* m_decimalSeparator = nullptr;
    QNSettingsToggle* m_autoConvert = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsToggle* m_showLogo = nullptr;
    QList<TriggerField*> m_triggers;
    QNSettingsAccentButton* m_resetButton = nullptr;
    QPointer<QMessageBox> m_resetAlert;
    QNPagePresented* m_aiChat = nullptr;
    bool m_animateReveal = false;
};
