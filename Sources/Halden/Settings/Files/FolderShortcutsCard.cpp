/*
 * Shows the folder shortcuts as a list of rows and writes edits back to the configuration. The
 * configuration is the only store: a row keeps just an id and looks its element up again for each
 * read or write. A change goes through updateConfig, and configChanged then brings the card to
 * reload, which either refreshes the rows in place or builds them anew. Highlighting works by
 * object name, which is the shortcut's id behind "finder.".
 */
#include "Halden/Settings/Files/FolderShortcutsCard.h"

#include "Halden/Settings/RecorderListItem.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The label is created without a parent, so the caller has to put it into a card or layout that
// takes it over.
QNLabel* finderEmptyRow(const QString& text) {
    auto* label = new QNLabel(text, QNFonts::system(13), QNColors::textMuted);
    label->setContentsMargins(16, 8, 16, 8);
    label->setWordWrap(true);
    return label;
}

FolderShortcutRow::FolderShortcutRow(ConfigManager& configManager, const AppLauncherBinding& shortcut, FolderChooser chooseFolder,
                                     QWidget* parent)
    : HighlightableListRow(parent), m_configManager(configManager), m_id(shortcut.id), m_chooseFolder(std::move(chooseFolder)) {
    // This name is what the card compares with the highlight target: id "folder.X" answers to
    // "finder.folder.X".
    setObjectName(QStringLiteral("finder.") + shortcut.id);
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new QNRowIcon(QStringLiteral("folder.fill"), QNColors::textMuted));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_name = new QNLabel(QString(), QNFonts::system(13), QNColors::text);
    m_path = new QNLabel(QString(), QNFonts::monospaced(11), QNColors::textMuted);
    column->addWidget(m_name);
    column->addWidget(m_path);
    line->addLayout(column, 1);

    // The recorder holds no combination of its own. Its closures read the element through
    // current() and write through edit(), so after a configuration change a refresh() is enough to
    // show the new state. When the element is gone, they report no key and no modifiers.
    m_recorder = new ShortcutRecorderView(
        [this] { const auto b = current(); return b ? b->keyCode : std::nullopt; },
        [this] { const auto b = current(); return b ? b->effectiveModifiers() : ModifierSet(); },
        [this](std::optional<quint16> key, ModifierSet mods) {
            edit([&](AppLauncherBinding& b) { FolderShortcuts::setCombination(b, key, mods); });
        },
        [this](quint16 key, ModifierSet mods) {
            return ShortcutConflictChecker::conflictName(key, mods, m_id, m_configManager.config(), m_configManager.shortcutOverrides());
        });
    const RecorderListItem entry = addRecorderListItem(this, content, m_recorder, QStringLiteral("Choose Folder"));
    m_item = entry.item;
    m_edit = entry.edit;

    connect(m_edit, &QAbstractButton::clicked, this, &FolderShortcutRow::browse);
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [this] {
        // Copied to a local because the update can lead to configChanged and so to a rebuild of
        // the rows; the closure then doesn't lean on a member of this row.
        const QString id = m_id;
        m_configManager.updateConfig([&](HaldenConfig& c) { FolderShortcuts::removeId(c.finder.folderShortcuts, id); });
    });
    display(shortcut);
}

// Also called by the card's reload for rows that stay, so it must set everything that can change,
// including clearing the path of a shortcut that lost it.
void FolderShortcutRow::display(const AppLauncherBinding& shortcut) {
    m_name->setText(shortcut.displayName);
    m_item->setName(shortcut.displayName);
    const std::optional<QString> path = FolderShortcuts::pathLine(shortcut, QDir::homePath());
    // One line, shortened in the middle.
    m_path->setText(path ? m_path->fontMetrics().elidedText(*path, Qt::ElideMiddle, 320) : QString());
    // The label may be shortened to 320 pixels, so the tooltip carries the whole home-relative
    // path.
    m_path->setToolTip(path.value_or(QString()));
    m_path->setVisible(path.has_value());
    m_recorder->refresh();
}

// Returns a copy, none once the shortcut has left the configuration; callers have to handle that
// case.
std::optional<AppLauncherBinding> FolderShortcutRow::current() const {
    for (const AppLauncherBinding& b : m_configManager.config().finder.folderShortcuts)
        if (b.id == m_id) return b;
    return std::nullopt;
}

// Applies `change` to the first element with this row's id and stops there. Without a match the
// list stays as it is, so an edit that arrives after a deletion does nothing to the other
// shortcuts.
void FolderShortcutRow::edit(const std::function<void(AppLauncherBinding&)>& change) {
    const QString id = m_id;
    m_configManager.updateConfig([&](HaldenConfig& c) {
        for (AppLauncherBinding& b : c.finder.folderShortcuts)
            if (b.id == id) return change(b);
    });
}

void FolderShortcutRow::browse() {
    const std::optional<AppLauncherBinding> shortcut = current();
    if (!shortcut) return;
    // The stored text may begin with "~", which is expanded here because the chooser wants a real
    // directory; without a path it gets the empty text and starts at its default.
    const QString start = shortcut->folderPath ? FinderPaths::expandTilde(*shortcut->folderPath, QDir::homePath()) : QString();
    const std::optional<QString> chosen = m_chooseFolder(QStringLiteral("Choose"), start);
    if (!chosen) return;
    // The element is looked up afresh instead of writing back the copy taken before the chooser
    // opened, so other changes made to it meanwhile are kept.
    edit([&](AppLauncherBinding& b) { FolderShortcuts::repoint(b, *chosen); });
}


FolderShortcutsCard::FolderShortcutsCard(ConfigManager& configManager, FolderChooser chooseFolder, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_chooseFolder(std::move(chooseFolder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_card = new QNSettingsCard;
    m_list = new QNSettingsRowList(48);
    m_card->addWidget(m_list);
    m_empty = finderEmptyRow(QStringLiteral("No folders yet. Add one to open it from a shortcut."));
    m_card->addWidget(m_empty);
    m_card->addDivider(48);
    m_add = m_card->addRow(new QNSettingsAddButton(QStringLiteral("Add Folder")));
    layout->addWidget(m_card);
    m_footer = new QNSettingsFooterText(QString());
    layout->addWidget(m_footer);

    connect(m_add, &QAbstractButton::clicked, this, &FolderShortcutsCard::addFolder);
    connect(&m_configManager, &ConfigManager::configChanged, this, &FolderShortcutsCard::reload);
    // The signal reports only later changes, so the first fill has to be done by hand.
    reload();
}

void FolderShortcutsCard::addFolder() {
    const std::optional<QString> chosen = m_chooseFolder(QStringLiteral("Choose Folder"), QString());
    if (!chosen) return;
    m_configManager.updateConfig([&](HaldenConfig& c) {
        // The new shortcut is made inside the update, from the very list it joins, so its letter
        // is picked against the shortcuts present at that moment.
        c.finder.folderShortcuts.append(FolderShortcuts::make(c.finder.folderShortcuts, *chosen));
    });
}

FolderShortcutRow* FolderShortcutsCard::row(const QString& id) const {
    for (FolderShortcutRow* r : m_rows)
        if (r->shortcutId() == id) return r;
    return nullptr;
}

// Runs on every configuration change, not just on those to folders, since the footer depends on
// the search file trigger too.
void FolderShortcutsCard::reload() {
    const HaldenConfig config = m_configManager.config();
    const QList<AppLauncherBinding>& shortcuts = config.finder.folderShortcuts;
    QStringList ids, shown;
    for (const AppLauncherBinding& b : shortcuts) ids << b.id;
    for (const FolderShortcutRow* r : m_rows) shown << r->shortcutId();
    // Ids are compared in order. With shown [a, b], a list of [b, a] or [a, b, c] rebuilds all
    // rows, while a new name or key for b keeps them and only calls display(), so the widgets in
    // use survive an edit.
    if (ids != shown) {
        m_list->clear();
        m_rows.clear();
        for (const AppLauncherBinding& b : shortcuts) {
            auto* r = new FolderShortcutRow(m_configManager, b, m_chooseFolder);
            m_list->append(r);
            m_rows << r;
        }
    } else {
        for (qsizetype i = 0; i < m_rows.size(); ++i) m_rows[i]->display(shortcuts[i]);
    }
    // Rows built just now know nothing of the highlight, so the stored target is applied again
    // after either branch.
    for (FolderShortcutRow* r : m_rows) r->setHighlighted(m_highlight && *m_highlight == r->objectName());
    m_list->setVisible(!shortcuts.isEmpty());
    m_empty->setVisible(shortcuts.isEmpty());
    m_footer->label()->setText(FolderShortcuts::footer(config.search.fileTrigger));
}

// The target is kept for rows that a later reload creates; none clears the highlight from every
// row.
void FolderShortcutsCard::setHighlightTarget(const std::optional<QString>& viewId) {
    m_highlight = viewId;
    for (FolderShortcutRow* r : m_rows) r->setHighlighted(viewId && *viewId == r->objectName());
}
