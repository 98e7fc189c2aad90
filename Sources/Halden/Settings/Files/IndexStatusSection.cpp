/*
 * Keeps the search index card in step with a snapshot of the index and touches just the parts
 * whose values differ. A status notification or the first show calls refresh, which reads the
 * source into m_state; the returned flags tell render which helpers to run. After rebuildRows,
 * m_rows and m_state.stats match by position, which updateCounts relies on. Open roots are kept as
 * paths in m_expanded, apart from the row widgets, so they survive when rows are made again.
 */
#include "Halden/Settings/Files/IndexStatusSection.h"

#include "Halden/Settings/Files/IndexRootRow.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QVBoxLayout>

// An empty clock is replaced by the current time, so statusText can call m_clock without a check.
// The source's functions get no such fallback: calling an empty std::function throws.
IndexStatusSection::IndexStatusSection(ConfigManager& configManager, IndexStatusSource source, Clock clock, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_source(std::move(source)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new QNSettingsCard(QStringLiteral("Search Index"));
    layout->addWidget(m_card);

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_card->addWidget(m_list);
    m_emptyText = new QNLabel(QStringLiteral("No directories indexed yet."), QNFonts::system(13), QNColors::textMuted);
    m_emptyText->setContentsMargins(16, 10, 16, 10);
    m_card->addWidget(m_emptyText);
    m_card->addDivider(48);
    m_rebuild = new QNSettingsAccentButton(QStringLiteral("Rebuild"));
    m_rebuildRow = m_card->addRow(new QNSettingsRow(QStringLiteral("arrow.clockwise"), std::nullopt, QStringLiteral("Rebuild Index"),
                                                    QString(), m_rebuild));
    // The index says when the rebuild starts; the button changes nothing itself.
    connect(m_rebuild, &QAbstractButton::clicked, this, [this] { m_source.rebuild(); });

    NotificationCenter::shared().observe(Notifications::fileIndexStatusDidChange, this, [this](const QVariantMap&) { refresh(); });
    // A depth change shows in the open subfolder lists once the index has been rebuilt; the lists are read again.
    connect(&m_configManager, &ConfigManager::configChanged, this, [this] { updateExpanded(); });
    // All flags are set so that the card matches the still empty state: no rows, the empty text
    // shown and Rebuild enabled. The index itself is first read on show or on a notification.
    render({true, true, true, true});
}

void IndexStatusSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    refresh();
}

void IndexStatusSection::refresh() {
    const IndexStatusState::Changes changes = m_state.refresh(m_source);
    if (changes.any()) render(changes);
}

void IndexStatusSection::render(const IndexStatusState::Changes& changes) {
    ++m_renders;
    // rebuildRows ends with updateCounts, so a scanning change needs its own call just when the
    // stats stayed the same.
    if (changes.stats) rebuildRows();
    else if (changes.scanning) updateCounts();
    // Indexing counts here too, because an index with no stats shows the list while it is running
    // and the empty text once it stops.
    if (changes.stats || changes.indexing) {
        m_list->setVisible(m_state.showsRoots());
        m_emptyText->setVisible(!m_state.showsRoots());
    }
    if (changes.indexing || changes.updated) updateStatus();
}

void IndexStatusSection::rebuildRows() {
    QStringList paths;
    for (const FileIndexDirectoryStat& s : m_state.stats) paths << s.url;
    QStringList shown;
    for (const IndexRootRow* row : m_rows) shown << row->path();
    // The order counts as well as the paths. If a root merely goes from 10 to 12 files, the lists
    // are equal and the existing widgets stay.
    if (paths != shown) {
        // Another set of roots: rows are made afresh; open rows stay open by path.
        while (QLayoutItem* item = m_listLayout->takeAt(0)) {
            // Deleting a layout item does not delete its widget, so both are freed here, dividers
            // included. The pointers in m_rows dangle until the list is cleared below.
            delete item->widget();
            delete item;
        }
        m_rows.clear();
        for (const FileIndexDirectoryStat& stat : m_state.stats) {
            if (!m_rows.isEmpty()) m_listLayout->addWidget(new QNSettingsRowDivider(48));
            auto* row = new IndexRootRow(m_configManager, stat);
            // The path is captured by value because stat refers to a list element that a later
            // refresh may replace.
            connect(row, &IndexRootRow::toggled, this, [this, path = stat.url] { toggle(path); });
            m_listLayout->addWidget(row);
            m_rows << row;
        }
    }
    updateCounts();
    updateExpanded();
}

void IndexStatusSection::updateCounts() {
    for (qsizetype i = 0; i < m_rows.size() && i < m_state.stats.size(); ++i)
        m_rows[i]->setCount(m_state.stats[i].fileCount, m_state.isScanning(m_state.stats[i]));
}

void IndexStatusSection::updateExpanded() {
    // Only open rows read their subfolders.
    for (IndexRootRow* row : m_rows) {
        if (m_expanded.contains(row->path())) row->setExpanded(true, m_source.indexedSubdirectories(row->path()));
        else if (row->isExpanded()) row->setExpanded(false);
    }
}

void IndexStatusSection::updateStatus() {
    m_rebuild->setEnabled(!m_state.isIndexing);
    const std::optional<QString> text = statusText();
    if (QNLabel* subtitle = m_rebuildRow->label()->subtitleLabel()) {
        subtitle->setText(text.value_or(QString()));
        subtitle->setVisible(text.has_value());
    }
}

std::optional<QString> IndexStatusSection::statusText() const { return m_state.statusText(m_clock()); }

IndexRootRow* IndexStatusSection::rootRow(const QString& path) const {
    for (IndexRootRow* row : m_rows)
        if (row->path() == path) return row;
    return nullptr;
}

void IndexStatusSection::toggle(const QString& path) {
    // QSet::remove returns false when the path was absent, so one line both closes an open root
    // and opens a closed one.
    if (!m_expanded.remove(path)) m_expanded.insert(path);
    ++m_renders;
    updateExpanded();
}
