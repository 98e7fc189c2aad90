#pragma once

#include "Halden/Settings/ShortcutExplorerModel.h"
#include "HaldenCore/Sections/DictationProfile.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QLineEdit;
class QNSettingsCard;
class ShortcutProfileDialogs;
class ShortcutProfilesCard;
class ShortcutRecorderView;
class SettingsHighlightState;

// One category chip: symbol, title and count; accent fill while selected.
class ShortcutCategoryChip : public QNButton {
    Q_OBJECT
public:
    ShortcutCategoryChip(ShortcutCategory category, QWidget* parent = nullptr);
    ShortcutCategory category() const { return m_category; }
    void setState(int count, bool selected);
    int count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutCategory m_category;
    int m_count = 0;
    bool m_selected = false;
};

// The Shortcuts section's content: a search field, the category chips and one card per category with a recorder
// per shortcut (families folded into one row), then the shortcut profiles under "All". Rows are built once per
// set of entries; searching and switching chips only show and hide them.
class ShortcutExplorerView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutExplorerView(ConfigManager& configManager,
                                  std::shared_ptr<ShortcutProfileDialogs> dialogs = nullptr, QWidget* parent = nullptr);

    ShortcutExplorerModel& model() { return m_model; }
    void setSearchText(const QString& text);
    void setSelectedCategory(ShortcutCategory category);

    QLineEdit* searchField() const { return m_search; }
    QList<ShortcutCategoryChip*> chips() const { return m_chips; }
    QScrollArea* chipScrollArea() const { return m_chipScroll; }
    // The card of a category (null when the category has none); whether it is shown now.
    QNSettingsCard* card(ShortcutCategory category) const { return m_cards.value(category); }
    bool isCardShown(ShortcutCategory category) const;
    ShortcutProfilesCard* profilesCard() const { return m_profiles; }
    bool isProfilesShown() const;
    QWidget* emptyState() const { return m_empty; }
    QString emptyStateDetail() const;
    // A row's recorder by entry id, general row id or family prefix; whether its row is shown.
    ShortcutRecorderView* recorder(const QString& id) const;
    bool isRowShown(const QString& id) const;
    // A search result led here: the list filtered to the entry's row.
    void showEntry(const QString& entryId);
    // The settings search's "Shortcut Profiles" result: everything listed again, the profiles card at the top.
    void jumpToProfiles();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        ShortcutCategory category;
        QWidget* row;
        QWidget* divider; // above the row; null for a card's first row
        ShortcutRecorderView* recorder;
    };
    void reload();
    void revealSelectedChip();
    void buildCards();
    void applyFilter();
    void refreshRecorders();
    void addRow(ShortcutCategory category, const QString& id, QWidget* row, ShortcutRecorderView* recorder);

    ConfigManager& m_configManager;
    ShortcutExplorerModel m_model;
    std::shared_ptr<ShortcutProfileDialogs> m_dialogs;
    QList<DictationProfile> m_lastProfiles;
    QLineEdit* m_search;
    QAbstractButton* m_clear;
    QList<ShortcutCategoryChip*> m_chips;
    QScrollArea* m_chipScroll;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QWidget* m_empty;
    QLabel* m_emptyDetail;
    ShortcutProfilesCard* m_profiles = nullptr;
    QMap<ShortcutCategory, QNSettingsCard*> m_cards;
    QHash<QString, RowWidgets> m_rows;
    QStringList m_rowOrder;
    QStringList m_builtIds;
    QPointer<SettingsHighlightState> m_highlight;
};

// The "shortcuts" section's pane: the explorer and nothing else.
class ShortcutsPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    explicit ShortcutsPane(ConfigManager& configManager, QWidget* parent = nullptr);
    ShortcutExplorerView* explorer() const { return m_explorer; }

private:
    ShortcutExplorerView* m_explorer;
};
