/*
 * Assembles the File Manager settings pane from its cards and links it to the highlight of the
 * settings search. The folder chooser and the index source come from an Environment, whose gaps
 * are filled with the standard ones before a card is built, because the cards receive them in
 * their constructors. Once the pane sits in its window it finds the highlight state; from then on
 * a new target is passed to the folder card and its row is scrolled into view.
 */
#include "Halden/Settings/Files/FinderPane.h"

#include "CommandPalette/FileSearch/FileIndex.h"
#include "Halden/Settings/Files/ExcludedFoldersCard.h"
#include "Halden/Settings/Files/FileTypeFiltersCard.h"
#include "Halden/Settings/Files/FolderShortcutsCard.h"
#include "Halden/Settings/Files/IndexStatusSection.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Windows/QNFolderPanel.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

FinderPane::Environment FinderPane::Environment::standard(QWidget* panelParent) {
    // The returned function can be kept longer than the widget lives; the guarded pointer then
    // yields null instead of a dangling address.
    QPointer<QWidget> parent(panelParent);
    return {[parent](const QString& prompt, const QString& start) { return QNFolderPanel::choose(parent, prompt, start); },
            IndexStatusSource::of(FileIndex::shared())};
}

// An empty Environment has both parts unset, so the other constructor fills in the standard
// chooser and index.
FinderPane::FinderPane(ConfigManager& configManager, QWidget* parent) : FinderPane(configManager, Environment{}, parent) {}

FinderPane::FinderPane(ConfigManager& configManager, Environment environment, QWidget* parent) : QWidget(parent) {
    // Built only when a part is missing, so a caller that supplies both does not cause the shared
    // file index to be used.
    const Environment standard = (!environment.chooseFolder || !environment.index.directoryStats) ? Environment::standard(this) : Environment{};
    if (!environment.chooseFolder) environment.chooseFolder = standard.chooseFolder;
    // directoryStats stands for the whole source: if it is unset, the complete index source is
    // replaced, including members that were set.
    if (!environment.index.directoryStats) environment.index = standard.index;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("File Manager"));
    layout->addWidget(m_pane);

    m_folders = new FolderShortcutsCard(configManager, environment.chooseFolder);
    m_pane->addContent(m_folders);

    auto* actions = new QWidget;
    auto* actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(0);
    m_actions = new PaneShortcutsSection(configManager, ShortcutCategory::finder);
    actionsColumn->addWidget(m_actions);
    actionsColumn->addWidget(new QNSettingsFooterText(QStringLiteral("File manager action shortcuts work while the file manager is in front.")));
    m_pane->addContent(actions);

    auto* advancedContent = new QWidget;
    auto* advanced = new QVBoxLayout(advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(20);
    m_filters = new FileTypeFiltersCard(configManager);
    m_excluded = new ExcludedFoldersCard(configManager, environment.chooseFolder);
    m_index = new IndexStatusSection(configManager, environment.index);
    advanced->addWidget(m_filters);
    advanced->addWidget(m_excluded);
    advanced->addWidget(m_index);
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("finder"), advancedContent);
    m_pane->addContent(m_advanced);
    m_pane->contentLayout()->addStretch(1);

    // The highlight state lives in the settings window around the pane; it is found once the pane is placed.
    QTimer::singleShot(0, this, [this] {
        m_highlight = SettingsHighlightState::from(this);
        // A pane placed outside a settings window has no highlight state and works without one.
        if (!m_highlight) return;
        connect(m_highlight, &SettingsHighlightState::targetIdChanged, this, &FinderPane::highlightChanged);
        // A target set before the connection sends no signal here, so the current one is read
        // once.
        m_folders->setHighlightTarget(m_highlight->targetId());
    });
}

void FinderPane::highlightChanged(const std::optional<QString>& target) {
    m_folders->setHighlightTarget(target);
    if (!target) return;
    QPointer<FinderPane> self(this);
    const QString id = *target;
    // The scroll waits for the next turn of the event loop. The id is captured as a copy because
    // the reference behind target may have ended by then.
    QTimer::singleShot(0, this, [self, id] {
        if (!self) return;
        // Finds the row by its object name, so a widget can be scrolled to only if its object name
        // equals the target id.
        QWidget* row = self->findChild<QWidget*>(id);
        // isVisible is also false when a parent is hidden; the pane then keeps its scroll
        // position.
        if (!row || !row->isVisible()) return;
        self->m_pane->centreOn(row);
    });
}
