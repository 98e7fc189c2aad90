#pragma once

#include "Halden/Settings/Store/IntegrationStoreModel.h"

#include <QList>
#include <QWidget>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class AdaptiveGridLayout;
class CategoryPill;
class IntegrationCard;
class QLineEdit;
class QNLabel;
class QNSettingsPane;
class QNSymbolButton;

// Settings > Integration Store: the count of installed integrations, category pills, a search field and a grid of
// cards that install, disable and configure each integration. It changes only the integrations' enabled flags;
// the sidebar and the modules follow the configuration.
class IntegrationStorePane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    IntegrationStorePane(ConfigManager& configManager, KanataRuntime& kanata, IntegrationStoreModel::Navigate onNavigateToSettings,
                         QWidget* parent = nullptr);

    IntegrationStoreModel& model() { return m_model; }
    // What the pills do: none is "All".
    void chooseCategory(std::optional<IntegrationCategory> category);
    void setSearchQuery(const QString& query);

    QNSettingsPane* pane() const { return m_pane; }
    QNLabel* countLabel() const { return m_count; }
    QList<CategoryPill*> pills() const { return m_pills; }
    QLineEdit* searchField() const { return m_search; }
    QNSymbolButton* clearButton() const { return m_clear; }
    QList<IntegrationCard*> cards() const { return m_cards; }
    IntegrationCard* card(const QString& id) const;
    QWidget* emptyState() const { return m_empty; }
    QWidget* grid() const { return m_grid; }

private:
    QWidget* buildPills();
    QWidget* buildSearchField();
    QWidget* buildEmptyState();
    void rebuildCards();
    void showStoredValues();

    IntegrationStoreModel m_model;
    ConfigManager& m_config;
    QNSettingsPane* m_pane;
    QNLabel* m_count = nullptr;
    QList<CategoryPill*> m_pills;
    QLineEdit* m_search = nullptr;
    QNSymbolButton* m_clear = nullptr;
    QWidget* m_grid = nullptr;
    AdaptiveGridLayout* m_gridLayout = nullptr;
    QList<IntegrationCard*> m_cards;
    QWidget* m_empty = nullptr;
};
