/*
 * Shows the clipboard settings and writes each edit straight to the configuration. Control runs in
 * a circle: a widget's signal changes the configuration through updateConfig(), configChanged
 * calls reload(), and reload() sets the widgets from the stored values, so changes made elsewhere
 * show up the same way. The list of excluded apps is rebuilt only when it differs from the one
 * last shown. Clearing the history is the exception to the circle, as it goes to the module's
 * store after a confirmation.
 */
#include "Halden/Settings/Features/ClipboardPane.h"

#include "ClipboardManager/ClipboardManagerModule.h"
#include "Halden/Settings/Apps/AppIconView.h"
#include "Halden/Settings/Features/ClipboardPaneModel.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace CPM = ClipboardPaneModel;

namespace {

// A card and the footnote directly under it.
QWidget* withFooter(QWidget* card, const QString& footer) {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(footer));
    return stack;
}

// Returns true only for a click on Clear. Cancel is the default button, so Enter does not delete
// anything, and Qt treats closing the box or pressing Escape as Cancel. The comparison with clear
// has to happen while the box exists, since it owns the button.
bool askBeforeClearing(QWidget* parent) {
    const QString title = QStringLiteral("Clear Clipboard History?");
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("This will permanently delete all non-pinned clipboard entries."));
    box.addButton(QMessageBox::Cancel);
    QPushButton* clear = box.addButton(QStringLiteral("Clear"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == clear;
}

// Falls back to the bundle id when there is no workspace service, when the application is not
// found or when its name is empty, so the row has a label even for an app that was removed.
QString applicationName(const QString& bundleId) {
    const std::shared_ptr<Workspace> workspace = PlatformRegistry::shared().get<Workspace>();
    const std::optional<InstalledApplication> app = workspace ? workspace->application(bundleId) : std::nullopt;
    return app && !app->name.isEmpty() ? app->name : bundleId;
}

} // namespace

ExcludedAppRow::ExcludedAppRow(const QString& bundleId, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_bundleId(bundleId) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_icon = new AppIconView(bundleId, 24);
    m_name = new QNLabel(applicationName(bundleId), QNFonts::system(13), QNColors::text);
    line->addWidget(m_icon);
    line->addWidget(m_name, 1);
    m_item = new QNSettingsListItem(content);
    m_item->setName(m_name->text());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_item);
    // The callback is moved into the connection and may be empty. The row does not remove itself;
    // the owner does that when it rebuilds its list.
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [onDelete = std::move(onDelete)] { if (onDelete) onDelete(); });
}

ClipboardPane::ClipboardPane(ConfigManager& configManager, std::shared_ptr<ClipboardManagerModule> module, QWidget* parent)
    : ClipboardPane(configManager, std::move(module), Environment{}, parent) {}

ClipboardPane::ClipboardPane(ConfigManager& configManager, std::shared_ptr<ClipboardManagerModule> module, Environment environment,
                             QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)), m_environment(std::move(environment)) {
    // Fills in the standard question when the environment brings none, so clearHistory() can call
    // confirmClear without a test.
    if (!m_environment.confirmClear) m_environment.confirmClear = askBeforeClearing;
    const ClipboardConfig stored = configManager.config().clipboard;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Clipboard"));
    layout->addWidget(pane);

    auto* main = new QNSettingsCard;
    m_enabled = main->addRow(new QNSettingsToggle(QStringLiteral("doc.on.clipboard"), std::nullopt, QStringLiteral("Clipboard Manager"),
                                                  QStringLiteral("Keep a searchable history of what you copy."), stored.enabled));
    // The two steppers and their dividers share one container, so reload() can show or hide them
    // as a unit while the main toggle above stays in place.
    m_limits = new QWidget;
    auto* limits = new QVBoxLayout(m_limits);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setSpacing(0);
    limits->addWidget(new QNSettingsRowDivider(48));
    m_historySize = new QNSettingsStepper(QStringLiteral("list.bullet"), std::nullopt, QStringLiteral("History Size"),
                                          QStringLiteral("How many entries to keep."), CPM::shownHistorySize(stored.historySize),
                                          CPM::historySizeMin, CPM::historySizeMax, CPM::historySizeStep, QStringLiteral("entries"));
    limits->addWidget(m_historySize);
    limits->addWidget(new QNSettingsRowDivider(48));
    // The unit text depends on the number, so both are taken from the same converted value and not
    // from the stored one. reload() does the same.
    const qint64 days = CPM::shownRetention(stored.retentionDays);
    m_retention = new QNSettingsStepper(QStringLiteral("calendar"), std::nullopt, QStringLiteral("Retention"),
                                        QStringLiteral("Older entries are removed automatically."), days, CPM::retentionMin,
                                        CPM::retentionMax, CPM::retentionStep, CPM::retentionUnit(days));
    limits->addWidget(m_retention);
    main->addWidget(m_limits);
    pane->addContent(main);

    // Holds everything below the main card. It is the second part that reload() hides when the
    // clipboard manager is off.
    m_group = new QWidget;
    auto* column = new QVBoxLayout(m_group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_shortcuts = new PaneShortcutsSection(configManager, ShortcutCategory::clipboard);
    column->addWidget(m_shortcuts);

    auto* advancedContent = new QWidget;
    auto* advanced = new QVBoxLayout(advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(20);
    auto* orderCard = new QNSettingsCard;
    m_preserveOrder = orderCard->addRow(new QNSettingsToggle(QStringLiteral("arrow.uturn.backward"), std::nullopt,
                                                             QStringLiteral("Preserve History Order"),
                                                             QStringLiteral("Pasting an entry doesn't move it to the top."),
                                                             stored.preserveOrderOnPaste));
    advanced->addWidget(withFooter(orderCard, QStringLiteral("Your clipboard is restored after pasting, so Ctrl+V still pastes your latest copy.")));
    advanced->addWidget(withFooter(buildExcludedApps(), QStringLiteral("Copies from these apps aren't recorded.")));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("clipboard"), advancedContent);
    column->addWidget(m_advanced);

    auto* clearCard = new QNSettingsCard;
    m_clear = new QNSettingsAccentButton(QStringLiteral("Clear"), std::nullopt, true);
    // Without the clipboard module there is no history to clear.
    m_clear->setEnabled(m_module != nullptr);
    clearCard->addRow(new QNSettingsRow(QStringLiteral("trash"), QNSystemColors::red, QStringLiteral("Clear History"),
                                        QStringLiteral("Delete all entries except pinned ones."), m_clear));
    column->addWidget(clearCard);
    pane->addContent(m_group);
    pane->contentLayout()->addStretch(1);

    // The picker's callback may outlive the pane, so it holds a QPointer and does nothing once the
    // pane is gone. Of the two values it receives only the bundle id is used; the name is looked
    // up again for each row.
    m_picker = qnSheet(this, 460, 540, {}, [this] {
        QPointer<ClipboardPane> self(this);
        return new AppPickerSheet([self](const QString&, const QString& bundleId) {
            if (self) self->addExcludedApp(bundleId);
        }, m_environment.picker);
    });

    // Applies one change to the clipboard part of the configuration and leaves the other parts
    // alone. The connections below copy this function, because the local variable ends with the
    // constructor.
    const auto write = [this](const std::function<void(ClipboardConfig&)>& change) {
        m_configManager.updateConfig([&](HaldenConfig& c) { change(c.clipboard); });
    };
    connect(m_enabled, &QNSettingsToggle::isOnEdited, this, [this, write](bool on) {
        // The flag tells reload() to animate the change. It is set just around the write, so only
        // a reload() that runs within updateConfig() sees it; a change of the setting from
        // elsewhere switches the parts without animation.
        m_revealNext = true;
        write([on](ClipboardConfig& c) { c.enabled = on; });
        m_revealNext = false;
    });
    connect(m_historySize, &QNSettingsStepper::valueEdited, this, [write](qint64 v) { write([v](ClipboardConfig& c) { c.historySize = v; }); });
    connect(m_retention, &QNSettingsStepper::valueEdited, this, [write](qint64 v) { write([v](ClipboardConfig& c) { c.retentionDays = v; }); });
    connect(m_preserveOrder, &QNSettingsToggle::isOnEdited, this,
            [write](bool on) { write([on](ClipboardConfig& c) { c.preserveOrderOnPaste = on; }); });
    connect(m_add, &QAbstractButton::clicked, this, &ClipboardPane::showAppPicker);
    connect(m_clear, &QAbstractButton::clicked, this, &ClipboardPane::clearHistory);
    connect(&m_configManager, &ConfigManager::configChanged, this, &ClipboardPane::reload);
    // Brings the parts that depend on the stored state into line at the start: the hidden or shown
    // sections, the excluded rows and the text for an empty list. It needs all the widgets made
    // above.
    reload();
}

// Creates the list's widgets but no rows; those come from reload(). The constructor must call this
// before it connects m_add and before its first reload(), since both use members that are set
// here.
QWidget* ClipboardPane::buildExcludedApps() {
    auto* card = new QNSettingsCard(QStringLiteral("Excluded Apps"));
    m_empty = new QNLabel(QStringLiteral("No excluded apps."), QNFonts::system(13), QNColors::textMuted);
    m_empty->setContentsMargins(16, 8, 16, 8);
    card->addWidget(m_empty);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    card->addWidget(m_list);
    m_lastDivider = new QNSettingsRowDivider(48);
    card->addWidget(m_lastDivider);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add App")));
    return card;
}

void ClipboardPane::showAppPicker() { m_picker->setPresented(true); }

void ClipboardPane::addExcludedApp(const QString& bundleId) {
    QStringList excluded = m_configManager.config().clipboard.excludedApps;
    // The change is made on a copy first, and a false result ends the method without a write, so
    // configChanged is not raised for nothing.
    if (!CPM::addExcludedApp(excluded, bundleId)) return;
    m_configManager.updateConfig([&](HaldenConfig& c) { c.clipboard.excludedApps = excluded; });
}

void ClipboardPane::clearHistory() {
    // The module is tested first, so no question appears when there is nothing to clear. A refusal
    // leaves the store untouched.
    if (!m_module || !m_environment.confirmClear(this)) return;
    m_module->store().clear();
}

void ClipboardPane::reload() {
    const ClipboardConfig clipboard = m_configManager.config().clipboard;
    m_enabled->setOn(clipboard.enabled);
    for (QWidget* part : {m_limits, m_group}) {
        // A part is in step when isHidden() is the opposite of enabled, and is then left alone.
        // With enabled true and the part hidden, both sides are true, so the code goes on and
        // shows it. isHidden() is used because isVisible() is also false for a part whose window
        // has not been shown yet, which would make it look out of step.
        if (part->isHidden() != clipboard.enabled) continue;
        if (m_revealNext) qnRevealAnimated(part, clipboard.enabled, QNMotion::revealTransition(), QNMotion::reveal());
        else part->setVisible(clipboard.enabled);
    }
    m_historySize->setValue(CPM::shownHistorySize(clipboard.historySize));
    const qint64 days = CPM::shownRetention(clipboard.retentionDays);
    m_retention->setUnit(CPM::retentionUnit(days));
    m_retention->setValue(days);
    m_preserveOrder->setOn(clipboard.preserveOrderOnPaste);

    // Other settings raise configChanged too. Without this comparison a step of the history size
    // would destroy and rebuild every row.
    if (clipboard.excludedApps != m_shownExcluded) {
        m_shownExcluded = clipboard.excludedApps;
        // Rows go later: the one whose delete button started this is still in its click handler.
        for (QWidget* w : std::as_const(m_rowWidgets)) {
            // Deletion waits for the event loop, and until then the old rows are still in the
            // layout. Hiding them at once keeps them from taking up space next to the new ones.
            w->hide();
            w->deleteLater();
        }
        // Both lists hold plain pointers to widgets that are about to go, so they are emptied
        // before new rows are added.
        m_rowWidgets.clear();
        m_rows.clear();
        for (const QString& id : clipboard.excludedApps) {
            // Dividers go between rows, not before the first. Three apps give three rows and two
            // dividers, so m_rowWidgets holds five widgets for the next cleanup while m_rows holds
            // three.
            if (!m_rows.isEmpty()) {
                auto* divider = new QNSettingsRowDivider(48);
                m_listLayout->addWidget(divider);
                m_rowWidgets << divider;
            }
            QPointer<ClipboardPane> self(this);
            auto* row = new ExcludedAppRow(id, [self, id] {
                if (!self) return;
                // Reads the list anew at the click instead of keeping the one from the time the
                // row was built, so exclusions added since then are not lost. The id is captured
                // by value because the loop variable refers to a local copy that ends with
                // reload().
                QStringList excluded = self->m_configManager.config().clipboard.excludedApps;
                if (CPM::removeExcludedApp(excluded, id))
                    self->m_configManager.updateConfig([&](HaldenConfig& c) { c.clipboard.excludedApps = excluded; });
            });
            m_listLayout->addWidget(row);
            m_rowWidgets << row;
            m_rows << row;
        }
    }
    // Runs on every call, even when the rows were not rebuilt, and shows exactly one of the two:
    // the text for an empty list or the list itself.
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
}
