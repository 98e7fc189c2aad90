/*
 * Shows the excluded folders stored in the configuration and edits that list. Add, edit and delete
 * each change a copy of the configuration through the ExcludedFolders helpers and store it only
 * when the helper reports a change. They leave the rows alone: configChanged leads to reload,
 * which rebuilds the rows from the stored list. Rows know their entry by position, so a changed
 * list needs all of them rebuilt.
 */
#include "Halden/Settings/Files/ExcludedFoldersCard.h"

#include "Halden/Settings/Files/FolderShortcutsCard.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

ExcludedFoldersCard::ExcludedFoldersCard(ConfigManager& configManager, FolderChooser chooseFolder, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_chooseFolder(std::move(chooseFolder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* card = new QNSettingsCard(QStringLiteral("Excluded Folders"));
    m_list = new QNSettingsRowList(48);
    card->addWidget(m_list);
    m_empty = finderEmptyRow(QStringLiteral("No excluded folders."));
    card->addWidget(m_empty);
    card->addDivider(48);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Excluded Folder")));
    layout->addWidget(card);
    layout->addWidget(new QNSettingsFooterText(QStringLiteral("Files in these folders won't appear in search results.")));

    connect(m_add, &QAbstractButton::clicked, this, &ExcludedFoldersCard::addExcludedFolder);
    connect(&m_configManager, &ConfigManager::configChanged, this, &ExcludedFoldersCard::reload);
    // The signal reports later changes only, so the first fill needs its own call.
    reload();
}

void ExcludedFoldersCard::addExcludedFolder() {
    const std::optional<QString> chosen = m_chooseFolder(QStringLiteral("Exclude"), QString());
    if (!chosen) return;
    // Read after the chooser has returned, so settings stored while it was open are not
    // overwritten with older ones.
    HaldenConfig config = m_configManager.config();
    if (ExcludedFolders::add(config.finder.excludedFolders, *chosen, QDir::homePath())) m_configManager.setConfig(config);
}

void ExcludedFoldersCard::editExcludedFolder(qsizetype index) {
    HaldenConfig config = m_configManager.config();
    // Needed besides the range check in replace, because the entry itself is read on the next
    // line.
    if (index < 0 || index >= config.finder.excludedFolders.size()) return;
    // An entry may be stored as ~/Docs, so it is turned back into a full path before it serves as
    // the start folder.
    const QString start = FinderPaths::expandTilde(config.finder.excludedFolders[index], QDir::homePath());
    const std::optional<QString> chosen = m_chooseFolder(QStringLiteral("Choose"), start);
    if (!chosen) return;
    config = m_configManager.config(); // the panel was modal; take what is stored now
    if (ExcludedFolders::replace(config.finder.excludedFolders, index, *chosen, QDir::homePath())) m_configManager.setConfig(config);
}

void ExcludedFoldersCard::removeExcludedFolder(qsizetype index) {
    HaldenConfig config = m_configManager.config();
    if (ExcludedFolders::remove(config.finder.excludedFolders, index)) m_configManager.setConfig(config);
}

QNSettingsListItem* ExcludedFoldersCard::makeRow(const QString& entry, qsizetype index) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new QNRowIcon(QStringLiteral("folder.fill"), QNColors::textMuted));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new QNLabel(FinderPaths::folderName(entry, QDir::homePath()), QNFonts::system(13), QNColors::text));
    auto* path = new QNLabel(QString(), QNFonts::monospaced(11), QNColors::textMuted);
    // Cuts the middle, so the start of the path and its last folder stay readable within 360
    // pixels; the tooltip keeps the full text.
    path->setText(path->fontMetrics().elidedText(entry, Qt::ElideMiddle, 360));
    path->setToolTip(entry);
    column->addWidget(path);
    line->addLayout(column, 1);
    auto* edit = new QNSettingsEditButton;
    auto* row = new QNSettingsListItem(content, edit);
    row->setName(FinderPaths::folderName(entry, QDir::homePath()));
    // Both handlers capture the position, not the text. It keeps matching the entry because reload
    // makes new rows whenever the stored list differs from m_shown.
    connect(edit, &QAbstractButton::clicked, this, [this, index] { editExcludedFolder(index); });
    connect(row, &QNSettingsListItem::deleteRequested, this, [this, index] { removeExcludedFolder(index); });
    return row;
}

void ExcludedFoldersCard::reload() {
    const QStringList entries = m_configManager.config().finder.excludedFolders;
    // An unchanged list keeps its rows. The flag lets the first call through: with no exclusions
    // the stored list equals the still empty m_shown, and the visibility at the end would
    // otherwise not be set.
    if (m_built && entries == m_shown) return;
    m_built = true;
    m_shown = entries;
    m_list->clear();
    // These are plain pointers to the rows just cleared, so they have to go at the same time.
    m_rows.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QNSettingsListItem* row = makeRow(entries[i], i);
        m_list->append(row);
        m_rows << row;
    }
    m_list->setVisible(!entries.isEmpty());
    m_empty->setVisible(entries.isEmpty());
}
