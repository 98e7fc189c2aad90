#pragma once

#include "Halden/Settings/Files/IndexStatusModel.h"

#include <QWidget>

#include <functional>

class ConfigManager;
class IndexRootRow;
class QNLabel;
class QNSettingsAccentButton;
class QNSettingsCard;
class QNSettingsRow;
class QVBoxLayout;

// The "Search Index" card: each indexed root with its file count (or "Scanning…"), its subfolders when opened
// and its depth; "Rebuild Index" with when the index was last updated. It follows the index's status
// notification and redraws only what changed; which roots are open is forgotten with the card.
class IndexStatusSection : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    IndexStatusSection(ConfigManager& configManager, IndexStatusSource source, Clock clock = {}, QWidget* parent = nullptr);

    const IndexStatusState& state() const { return m_state; }
    // Reads the index again; what differs is shown.
    void refresh();
    QList<IndexRootRow*> rootRows() const { return m_rows; }
    IndexRootRow* rootRow(const QString& path) const;
    void toggle(const QString& path);

    QNSettingsCard* card() const { return m_card; }
    QNLabel* emptyText() const { return m_emptyText; }
    QNSettingsRow* rebuildRow() const { return m_rebuildRow; }
    QNSettingsAccentButton* rebuildButton() const { return m_rebuild; }
    std::optional<QString> statusText() const;
    // Times the shown rows were changed after a read (a read with nothing new changes nothing).
    int renderCount() const { return m_renders; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render(const IndexStatusState::Changes& changes);
    void rebuildRows();
    void updateCounts();
    void updateStatus();
    void updateExpanded();

    ConfigManager& m_configManager;
    IndexStatusSource m_source;
    Clock m_clock;
    IndexStatusState m_state;
    QSet<QString> m_expanded;
    QNSettingsCard* m_card;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QNLabel* m_emptyText;
    QNSettingsRow* m_rebuildRow;
    QNSettingsAccentButton* m_rebuild;
    QList<IndexRootRow*> m_rows;
    bool m_shown = false;
    int m_renders = 0;
};
