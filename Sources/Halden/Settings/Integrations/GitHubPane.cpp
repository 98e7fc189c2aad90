/*
 * Builds the settings pane from three cards and runs two separate flows. The token flow reads the
 * keyring when the pane is shown, or saves and fetches on request, records the result in member
 * fields, and ends in refresh(), which hands those fields to the token rows. The configuration
 * flow writes through ConfigManager::updateConfig and listens to configChanged, so the trigger,
 * quick actions and folder rows follow the stored values whoever changed them. Answers from the
 * keyring and the folder chooser can arrive after the state has moved on, so both are checked
 * against the present state before they are used.
 */
#include "Halden/Settings/Integrations/GitHubPane.h"

#include "CommandPalette/Integrations/GitHubModule.h"
#include "Halden/Settings/Integrations/AwaitRefresh.h"
#include "Halden/Settings/Integrations/GitHubPaneModel.h"
#include "Halden/Settings/Integrations/TokenConnectionRows.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QDir>
#include <QPointer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal pageWidth = 460;
constexpr qreal pageHeight = 540;

// The stored path under the folder's name: 11 pt monospaced, muted, one line shortened in the middle.
class FolderPathLabel : public QWidget {
public:
    explicit FolderPathLabel(const QString& path) : m_path(path) {
        // The ignored horizontal policy keeps a long path from widening the row; the label takes
        // the width it is given. With no layout and no size hint of its own, the widget gets its
        // height from the minimum set below.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumHeight(QFontMetrics(QNFonts::monospaced(11)).height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(QNFonts::monospaced(11));
        p.setPen(QNColors::textMuted(this));
        // Shortened at each paint from the current width, so resizing the pane shows more or less
        // of the path without any stored state.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(m_path, Qt::ElideMiddle, width()));
    }

private:
    QString m_path;
};

} // namespace

// Runs the dialog modally in a nested event loop, so other events, including configuration
// changes, can be handled before it returns. Callers therefore read the folder list again
// afterwards.
std::optional<QString> chooseFolderWithPanel(const QString& prompt, const QString& startFolder) {
    QFileDialog dialog(nullptr, QString(), startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // cleanPath drops a trailing slash, so "/home/anna/src/" becomes "/home/anna/src". The later
    // comparison with the home folder and with listed entries is by exact text.
    return QDir::cleanPath(dialog.selectedFiles().first());
}

// --- folder row --------------------------------------------------------------------------------------------------------

GitHubFolderRow::GitHubFolderRow(const QString& path, const QString& home, QWidget* parent)
    : QWidget(parent), m_path(path),
      m_name(new QNLabel(GitHubPaneModel::folderName(path, home), QNFonts::system(13), QNColors::text)),
      m_edit(new QNSettingsEditButton),
      m_delete(new QNSettingsDeleteButton) {
    // The row knows its path but not its position in the list. Its two signals carry no arguments,
    // and the pane binds the index when it connects them.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    line->addWidget(new QNRowIcon(QStringLiteral("folder"), QNColors::textMuted), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(new FolderPathLabel(path));
    line->addLayout(texts, 1);
    line->addWidget(m_edit, 0, Qt::AlignVCenter);
    line->addWidget(m_delete, 0, Qt::AlignVCenter);
    connect(m_edit, &QAbstractButton::clicked, this, &GitHubFolderRow::editRequested);
    connect(m_delete, &QAbstractButton::clicked, this, &GitHubFolderRow::deleteRequested);
    QNAccessibility::nameControls(this, m_name->text()); // "Edit <folder>", "Delete <folder>"
}

// --- quick action page -------------------------------------------------------------------------------------------------

GitHubQuickActionPage::GitHubQuickActionPage(ConfigManager& configManager, const QString& title, Field field, QWidget* parent)
    : QNSheetView(title, QStringLiteral("Done"), QStringLiteral("Done"), false, false, [this] { qnSheetDismiss(this)(); }, {}, parent),
      m_configManager(configManager), m_field(field) {
    // Each choice carries its action as an int, the same form in which the stored selection is
    // passed in and from which an edited value is cast back to GitHubQuickAction.
    QList<QNChoiceOption> options;
    for (const GitHubPaneModel::QuickActionText& a : GitHubPaneModel::quickActions())
        options.append({QVariant::fromValue(int(a.action)), a.title, a.description, std::nullopt, std::nullopt});
    // The field is a pointer to a member of GitHubConfig, so one class serves both shortcuts:
    // `github.*field` reads, and below writes, whichever action the page was made for.
    m_choices = new QNChoiceList(int(configManager.config().github.*field), options);
    addContent(m_choices);
    connect(m_choices, &QNChoiceList::selectionEdited, this, [this](const QVariant& value) {
        m_configManager.updateConfig([&](HaldenConfig& c) { c.github.*m_field = GitHubQuickAction(value.toInt()); });
    });
    // Follows changes made elsewhere while the page exists, so the marked choice stays equal to
    // the stored action.
    connect(&m_configManager, &ConfigManager::configChanged, this,
            [this] { m_choices->setSelection(int(m_configManager.config().github.*m_field)); });
}

// --- pane --------------------------------------------------------------------------------------------------------------

GitHubPane::GitHubPane(ConfigManager& configManager, std::shared_ptr<GitHubModule> module, FolderChooser chooseFolder,
                       QString home, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)), m_chooseFolder(std::move(chooseFolder)),
      m_home(home.isEmpty() ? QDir::homePath() : home) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("GitHub"), GitHubConfig::help());
    layout->addWidget(pane);

    // The build functions set the member pointers used further down: the token card gives
    // refresh() its rows, the folders card gives showFolders() its layout, and the advanced card
    // gives the connections below their navigation rows. They must all have run before
    // configChanged is connected, since showStoredValues() uses these pointers unchecked.
    pane->addContent(buildTokenCard());
    pane->addContent(new QNSettingsFooterText(QStringLiteral("Use a token with repo scope. It is stored in the keyring.")));
    pane->addContent(buildFoldersCard());
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("Clones enable Pull, Push, Commit & Push and Open in File Manager from the palette.")));
    pane->addContent(buildAdvanced());

    using Page = GitHubQuickActionPage;
    // The sheet receives a function that makes a page, not a finished page. Each call reads the
    // stored action anew in the page's constructor.
    m_ctrlEnterPage = qnSheet(this, pageWidth, pageHeight, {}, [this] {
        return new Page(m_configManager, QStringLiteral("Ctrl+Enter Action"), &GitHubConfig::cmdReturnAction);
    });
    m_shiftEnterPage = qnSheet(this, pageWidth, pageHeight, {}, [this] {
        return new Page(m_configManager, QStringLiteral("Shift+Enter Action"), &GitHubConfig::shiftReturnAction);
    });
    connect(m_ctrlEnter, &QAbstractButton::clicked, this, [this] { m_ctrlEnterPage->setPresented(true); });
    connect(m_shiftEnter, &QAbstractButton::clicked, this, [this] { m_shiftEnterPage->setPresented(true); });
    connect(&m_configManager, &ConfigManager::configChanged, this, &GitHubPane::showStoredValues);
    // configChanged reports later changes only, so the first fill of the folder list and token
    // rows is done by hand.
    showFolders();
    refresh();
}

QWidget* GitHubPane::buildTokenCard() {
    auto* card = new QNSettingsCard;
    m_tokenField = card->addRow(new QNSettingsSecureField(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("Personal Access Token"),
                                                          GitHubPaneModel::emptyPlaceholder, QString(), false));
    card->addDivider();
    m_connection = card->addRow(new ConnectionRow(TokenConnectionModel::look(0, GitHubPaneModel::notTested), TokenConnectionModel::buttonTitle({})));
    // The typed text is mirrored in m_tokenInput, which saveAndTest() and refresh() read. Typing
    // alone stores nothing.
    connectTokenRows(this, m_tokenField, m_connection, [this](const QString& text) {
        m_tokenInput = text;
        refresh();
    }, [this] { saveAndTest(); });
    return card;
}

QWidget* GitHubPane::buildFoldersCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Local Repositories"));
    // The folder rows get a container of their own, so showFolders() can empty its layout without
    // touching the divider and the add button, and folderRows() can search its direct children.
    auto* rows = new QWidget;
    m_folderRows = new QVBoxLayout(rows);
    m_folderRows->setContentsMargins(0, 0, 0, 0);
    m_folderRows->setSpacing(0);
    card->addWidget(rows);
    card->addDivider();
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Directory")));
    connect(m_add, &QAbstractButton::clicked, this, &GitHubPane::addDirectory);
    return card;
}

QWidget* GitHubPane::buildAdvanced() {
    const HaldenConfig config = m_configManager.config();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* card = new QNSettingsCard;
    m_trigger = card->addRow(new QNSettingsTriggerRow(config.search.trigger(GitHubConfig::paletteEntry()), QStringLiteral("gh"),
                                                      QStringLiteral("Type this in the palette to search your repositories.")));
    card->addDivider();
    const QString subtitle = QStringLiteral("Runs on the selected repository.");
    m_ctrlEnter = new QNSettingsNavigationRow(QStringLiteral("command"), std::nullopt, GitHubPaneModel::ctrlEnterTitle, subtitle,
                                              displayName(config.github.cmdReturnAction));
    card->addWidget(m_ctrlEnter);
    card->addDivider();
    m_shiftEnter = new QNSettingsNavigationRow(QStringLiteral("shift"), std::nullopt, GitHubPaneModel::shiftEnterTitle, subtitle,
                                               displayName(config.github.shiftReturnAction));
    card->addWidget(m_shiftEnter);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(QStringLiteral("Actions that need a clone open the repository on GitHub when none is found.")));
    // Each edit is written at once, without a save step. The resulting configChanged leads to
    // showStoredValues(), which leaves the row alone if it already shows the stored trigger.
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(GitHubConfig::paletteEntry(), text); });
    });
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("github"), content);
    return m_advanced;
}

void GitHubPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They are skipped so that the keyring is asked only when the application itself
    // shows the pane.
    if (!event->spontaneous()) appear();
}

void GitHubPane::appear() {
    // The count has to be set before showOutcome(), which builds its message from it. Without a
    // module the count is 0 and the keyring is not asked.
    m_repoCount = m_module ? m_module->repoCount() : 0;
    m_hasToken = false;
    showOutcome(m_module ? m_module->lastFetchProblem() : std::nullopt, false);
    if (!m_module) return refresh();
    // The keyring may be locked: the pane asks it off the main thread and says so meanwhile.
    using KeyringState = TokenConnectionModel::KeyringState;
    m_keyring = KeyringState::reading;
    refresh();
    // The answer may come after the pane is destroyed, so the callback holds a QPointer and checks
    // it before touching any member.
    QPointer<GitHubPane> self = this;
    // The generation is captured as it is now. If a read starts at generation 0 and a token is
    // saved meanwhile, the counter is 1 when the answer arrives and the answer is dropped;
    // otherwise an old "no token" could overwrite the m_hasToken just set by the save.
    m_module->readToken(this, [self, generation = m_tokenGeneration](const SecretRead& read) {
        if (!self || generation != self->m_tokenGeneration) return;
        self->m_keyring = KeyringRead::isLocked(read) ? KeyringState::locked : KeyringState::answered;
        // A missing secret and an empty one both count as no token.
        self->m_hasToken = !KeyringRead::secret(read).value_or(QString()).isEmpty();
        if (self->m_keyring == KeyringState::locked) self->m_statusMessage = KeyringRead::unlockMessage(QStringLiteral("GitHub"));
        self->refresh();
    });
}

void GitHubPane::saveAndTest() {
    if (!m_module) return;
    // Only a token that was really saved advances the generation and marks the keyring as
    // answered. Otherwise a pending keyring read stays valid, and the fetch below still runs.
    if (saveTypedToken(m_tokenInput, m_tokenField, [this](const QString& token) { m_module->saveToken(token); })) {
        ++m_tokenGeneration;
        m_hasToken = true;
        m_keyring = TokenConnectionModel::KeyringState::answered;
    }
    // The busy state is set and shown before the fetch starts, because finishRefresh() clears it.
    // Set afterwards, it could remain on if the fetch ended at once.
    m_isFetching = true;
    m_statusMessage = GitHubPaneModel::refreshing;
    refresh();
    awaitRefresh(*m_module, &GitHubModule::refreshRepos, this, [this] { finishRefresh(); });
}

void GitHubPane::finishRefresh() {
    // Reached only through saveAndTest(), which returns early without a module, so m_module is
    // used here unchecked. A locked keyring takes precedence over the fetch outcome, as the user
    // has to unlock it first.
    m_repoCount = m_module->repoCount();
    m_isFetching = false;
    if (m_module->isKeyringLocked()) {
        m_keyring = TokenConnectionModel::KeyringState::locked;
        m_statusMessage = KeyringRead::unlockMessage(QStringLiteral("GitHub"));
    } else {
        showOutcome(m_module->lastFetchProblem(), true);
    }
    refresh();
}

// The last fetch's failure whatever is still listed; else the count, or after a test that found none the pane's
// own words.
void GitHubPane::showOutcome(const std::optional<FetchProblem>& problem, bool tested) {
    m_fetchFailed = problem.has_value();
    // With no test, no problem and 0 repositories, the message is left as it was. On a new pane it
    // is still unset, so statusText() yields "Not tested yet" rather than claiming that none were
    // found.
    if (tested || m_fetchFailed || m_repoCount > 0)
        m_statusMessage = TokenConnectionModel::refreshedText(m_repoCount, GitHubPaneModel::countText(m_repoCount),
                                                              GitHubPaneModel::noneFound, problem);
}

void GitHubPane::addDirectory() {
    const auto chosen = m_chooseFolder(QStringLiteral("Add"), m_home);
    if (!chosen) return;
    // The list is read after the chooser has closed, so folders added meanwhile are kept. A folder
    // that is already listed yields no list and nothing is written.
    if (const auto folders = GitHubPaneModel::adding(m_configManager.config().github.projectDirectories, *chosen, m_home))
        writeFolders(*folders);
}

void GitHubPane::browseFolder(qsizetype index) {
    const QStringList before = m_configManager.config().github.projectDirectories;
    // Guards the lookup of the start folder below; replacing() checks the index again against the
    // newer list. With index 2 of three folders and one removed meanwhile, the size is 2 and
    // nothing is written.
    if (index < 0 || index >= before.size()) return;
    const auto chosen = m_chooseFolder(QStringLiteral("Choose"), GitHubPaneModel::expanded(before[index], m_home));
    if (!chosen) return;
    // The list may have changed while the panel was open; a position that is gone changes nothing.
    if (const auto folders = GitHubPaneModel::replacing(m_configManager.config().github.projectDirectories, index, *chosen, m_home))
        writeFolders(*folders);
}

void GitHubPane::writeFolders(const QStringList& folders) {
    m_configManager.updateConfig([&folders](HaldenConfig& c) { c.github.projectDirectories = folders; });
    // If configChanged has already redrawn the rows, this call finds the same list and returns
    // early.
    showFolders();
}

QList<GitHubFolderRow*> GitHubPane::folderRows() const {
    // The rows are children of the layout's parent widget, not of the layout. Searching by type
    // leaves out the dividers and the empty row.
    return m_folderRows->parentWidget()->findChildren<GitHubFolderRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void GitHubPane::showFolders() {
    const QStringList folders = m_configManager.config().github.projectDirectories;
    // The flag matters for an empty configuration: m_shownFolders starts empty too, so comparing
    // lists alone would return on the first call and the "No Directories" row would never appear.
    if (m_foldersShown && folders == m_shownFolders) return;
    m_foldersShown = true;
    m_shownFolders = folders;
    // takeAt() gives up the layout item but does not delete its widget, so both are deleted here.
    // A widget left behind would stay a child of the container and still be found by folderRows().
    while (QLayoutItem* item = m_folderRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The loop has deleted the old empty row, if there was one, so the pointer returned by
    // emptyFoldersRow() must not keep its address.
    m_emptyFolders = nullptr;
    if (folders.isEmpty()) {
        m_emptyFolders = new QNSettingsRow(QStringLiteral("folder.badge.plus"), std::nullopt, QStringLiteral("No Directories"),
                                           QStringLiteral("Add the folders that hold your clones."));
        m_folderRows->addWidget(m_emptyFolders);
        return;
    }
    // Each connection captures the row's position by value. That holds because a changed list
    // rebuilds all rows with new positions. Dividers go between rows only: three folders give two
    // dividers.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (i > 0) m_folderRows->addWidget(new QNSettingsRowDivider);
        auto* row = new GitHubFolderRow(folders[i], m_home);
        m_folderRows->addWidget(row);
        connect(row, &GitHubFolderRow::editRequested, this, [this, i] { browseFolder(i); });
        connect(row, &GitHubFolderRow::deleteRequested, this, [this, i] {
            QStringList folders = m_configManager.config().github.projectDirectories;
            if (i < folders.size()) folders.removeAt(i);
            writeFolders(folders);
        });
    }
}

void GitHubPane::showStoredValues() {
    const HaldenConfig config = m_configManager.config();
    // Setting the text only when it differs leaves the field undisturbed while the user types in
    // it.
    if (m_trigger->text() != config.search.trigger(GitHubConfig::paletteEntry())) m_trigger->setText(config.search.trigger(GitHubConfig::paletteEntry()));
    m_ctrlEnter->setValue(displayName(config.github.cmdReturnAction));
    m_shiftEnter->setValue(displayName(config.github.shiftReturnAction));
    showFolders();
}

void GitHubPane::refresh() {
    // Later changes to the token rows pass through here, so code that changes one of these fields
    // must call refresh() afterwards. The values fill an aggregate by position, and their order
    // has to match its declaration.
    showTokenConnection(m_tokenField, m_connection,
                        {m_module != nullptr, m_hasToken, m_keyring, m_isFetching, m_tokenInput, GitHubPaneModel::emptyPlaceholder,
                         m_repoCount, GitHubPaneModel::statusText(m_statusMessage, m_repoCount), m_fetchFailed});
}
