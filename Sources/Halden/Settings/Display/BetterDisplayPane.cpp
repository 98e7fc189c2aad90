/*
 * Builds the display settings page and keeps it in step with the configuration and with what the
 * display client detects. User edits are written to the ConfigManager, and its configChanged
 * signal leads back to reload(), which rebuilds the lists; the handlers do not touch the rows
 * themselves. Detection runs separately: recheckStatus() fills m_status from the client's
 * callbacks, and refreshStatus() shows it. Adding and editing go through two sheet presenters,
 * which open a page when given an item and are given none to end the edit.
 */
#include "Halden/Settings/Display/BetterDisplayPane.h"

#include "BetterDisplayIntegration/ApplyReport.h"
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "Halden/Settings/Display/ProfileEditorSheet.h"
#include "Halden/Settings/Display/ScheduleEditorSheet.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Shared by the card dividers and the dividers between list rows, so that they line up.
constexpr qreal inset = 48;
// Only the id of an edit that has no item yet. Whether a save appends or replaces is decided by
// the missing item, not by this text.
const QString newItem = QStringLiteral("new");

// Gives `holder` a vertical layout without margins. The layout belongs to `holder`, so callers may
// keep the pointer only as long as the widget lives.
QVBoxLayout* column(QWidget* holder, int spacing = 0) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Puts the widgets side by side in a new holder, which takes ownership of them. The holder itself
// has no parent yet; the row it is handed to has to adopt it.
QWidget* buttons(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (QWidget* w : widgets) line->addWidget(w, 0, Qt::AlignVCenter);
    return holder;
}

// Turns the model's tone into a colour: full is green, partial is orange and anything else is
// gray.
ConnectionLook statusLook(const BetterDisplayPaneModel::Status& status) {
    using Tone = BetterDisplayPaneModel::Tone;
    const Tone tone = BetterDisplayPaneModel::tone(status);
    const QNColorToken colour = tone == Tone::full      ? QNSystemColors::green
                                : tone == Tone::partial ? QNSystemColors::orange
                                                        : QNSystemColors::gray;
    return {QStringLiteral("display"), colour, BetterDisplayPaneModel::statusSubtitle(status)};
}

} // namespace

// Builds all widgets first, then connects them, and fills them last, because refreshStatus() and
// reload() use the row, hint, toggle, trigger and list pointers without null checks. Detection is
// not started here but when the pane is shown.
BetterDisplayPane::BetterDisplayPane(ConfigManager& configManager, BetterDisplayClient& client, QWidget* parent)
    : QWidget(parent), m_config(configManager), m_client(client) {
    column(this);
    m_pane = new QNSettingsPane(QStringLiteral("Display"), BetterDisplayConfig::help());
    layout()->addWidget(m_pane);

    // Status.
    auto* statusGroup = new QWidget;
    QVBoxLayout* statusColumn = column(statusGroup);
    auto* statusCard = new QNSettingsCard;
    m_statusRow = statusCard->addRow(new ConnectionRow(QStringLiteral("Display"), statusLook(m_status), QStringLiteral("Check")));
    statusColumn->addWidget(statusCard);
    m_hint = new QNSettingsFooterText(BetterDisplayPaneModel::installHint());
    statusColumn->addWidget(m_hint);
    m_pane->addContent(statusGroup);

    // Profiles.
    m_profilesCard = new QNSettingsCard(QStringLiteral("Profiles"));
    auto* profileRows = new QWidget;
    // The rows get a holder of their own inside the card, so clear() can empty this layout without
    // removing the card's divider or its add button.
    m_profileList = column(profileRows);
    m_profilesCard->addWidget(profileRows);
    m_profilesCard->addDivider(inset);
    m_addProfile = m_profilesCard->addRow(new QNSettingsAddButton(QStringLiteral("Add Profile")));
    m_pane->addContent(m_profilesCard);

    // Schedule, while there are profiles.
    m_scheduleGroup = new QWidget;
    QVBoxLayout* scheduleColumn = column(m_scheduleGroup);
    auto* scheduleCard = new QNSettingsCard(QStringLiteral("Schedule"));
    m_scheduling = scheduleCard->addRow(new QNSettingsToggle(QStringLiteral("clock.arrow.2.circlepath"), std::nullopt,
                                                             QStringLiteral("Automatic Scheduling"),
                                                             QStringLiteral("Apply profiles at their scheduled times"), false));
    scheduleCard->addDivider(inset);
    auto* scheduleRows = new QWidget;
    m_scheduleList = column(scheduleRows);
    scheduleCard->addWidget(scheduleRows);
    scheduleCard->addDivider(inset);
    m_addSchedule = scheduleCard->addRow(new QNSettingsAddButton(QStringLiteral("Add Schedule")));
    scheduleColumn->addWidget(scheduleCard);
    scheduleColumn->addWidget(new QNSettingsFooterText(QStringLiteral("Each day, the most recently passed schedule decides the active profile.")));
    m_pane->addContent(m_scheduleGroup);

    // Advanced: the palette prefix.
    auto* triggerCard = new QNSettingsCard;
    m_trigger = triggerCard->addRow(new QNSettingsTriggerRow(configManager.config().search.trigger(BetterDisplayConfig::paletteEntry()), QStringLiteral("bd"),
                                                             QStringLiteral("Type this prefix in the palette to filter display control items.")));
    m_pane->addContent(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("betterDisplay"), triggerCard));
    m_pane->contentLayout()->addStretch(1);

    // Editors: a page over the pane for one profile or entry; leaving it by any road ends the edit.
    m_profileEditor = qnSheet<Editing<DisplayProfile>>(this, 480, 420, {}, [this](const Editing<DisplayProfile>& editing) -> QWidget* {
        // Copied into the save callback, which therefore does not depend on `editing` still
        // existing when the user saves.
        const bool isNew = !editing.item;
        auto* page = new ProfileEditorSheet(
            editing.item, m_client.detectedTransport() == DisplayUtility::Transport::outsideTool,
            [this, isNew](const DisplayProfile& saved) { saveProfile(saved, isNew); },
            [this] { m_profileEditor->setItem(std::nullopt); });
        // Held by a QPointer, so profileEditor() gives null again once the page has been
        // destroyed.
        m_profilePage = page;
        return page;
    });
    // Works like the profile editor, but also hands the page the profiles as they are at the
    // moment of opening, for the entry to refer to.
    m_scheduleEditor = qnSheet<Editing<DisplayScheduleEntry>>(
        this, 480, 420, {}, [this](const Editing<DisplayScheduleEntry>& editing) -> QWidget* {
            const bool isNew = !editing.item;
            auto* page = new ScheduleEditorSheet(
                editing.item, m_config.config().betterDisplay.profiles,
                [this, isNew](const DisplayScheduleEntry& saved) { saveSchedule(saved, isNew); },
                [this] { m_scheduleEditor->setItem(std::nullopt); });
            m_schedulePage = page;
            return page;
        });

    connect(m_statusRow->button(), &QAbstractButton::clicked, this, &BetterDisplayPane::recheckStatus);
    connect(m_addProfile, &QAbstractButton::clicked, this, &BetterDisplayPane::addProfile);
    connect(m_addSchedule, &QAbstractButton::clicked, this, &BetterDisplayPane::addSchedule);
    connect(m_scheduling, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        m_config.updateConfig([on](HaldenConfig& c) { c.betterDisplay.schedulingEnabled = on; });
    });
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        m_config.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(BetterDisplayConfig::paletteEntry(), text); });
    });
    // Covers changes made elsewhere as well as the pane's own, so both take the same path into the
    // rows.
    connect(&m_config, &ConfigManager::configChanged, this, &BetterDisplayPane::reload);
    refreshStatus();
    reload();
}

BetterDisplayPane::~BetterDisplayPane() = default;

void BetterDisplayPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show from within the application starts a new check.
    if (!event->spontaneous()) recheckStatus();
}

// --- status -----------------------------------------------------------------------------------------------------------

void BetterDisplayPane::recheckStatus() {
    // One check at a time. Whatever ends a check has to clear isChecking, or each later call would
    // return here.
    if (m_status.isChecking) return;
    m_status.isChecking = true;
    refreshStatus();
    // The answers may arrive after the pane is gone, so the callbacks hold a QPointer and test it
    // before touching any member.
    QPointer<BetterDisplayPane> self = this;
    m_client.redetect([self](std::optional<QString> place) {
        if (!self) return;
        const auto transport = self->m_client.detectedTransport();
        // A find needs both a place and a transport; with either one missing the status counts as
        // not found.
        self->m_status.found = place && transport ? std::optional(DisplayUtility::Location{*place, *transport}) : std::nullopt;
        self->m_status.reach = self->m_client.reach();
        // An empty `transport` also compares unequal to outsideTool, so this branch ends the check
        // both for a failed search and for the desktop's own controls.
        if (!place || transport != DisplayUtility::Transport::outsideTool) {
            // Only a display tool has an edition; the answer of an earlier find is kept, not shown.
            self->m_status.isChecking = false;
            self->m_status.wasChecked = true;
            return self->refreshStatus();
        }
        // Second step, for an outside tool only. isChecking stays set until this answer arrives,
        // so the row goes on showing a check in progress across both steps.
        self->m_client.isProAvailable([self](bool pro) {
            if (!self) return;
            self->m_status.isProAvailable = pro;
            self->m_status.isChecking = false;
            self->m_status.wasChecked = true;
            self->refreshStatus();
        });
    });
}

// Copies m_status into the row and the hint. Nothing observes m_status, so this has to be called
// after it changes.
void BetterDisplayPane::refreshStatus() {
    m_statusRow->setLook(statusLook(m_status));
    m_statusRow->setTesting(m_status.isChecking);
    // The button is hidden during a check, when recheckStatus() would ignore a click anyway.
    m_statusRow->button()->setVisible(!m_status.isChecking);
    m_hint->setVisible(BetterDisplayPaneModel::showsInstallHint(m_status));
}

// --- profiles ---------------------------------------------------------------------------------------------------------

void BetterDisplayPane::applyProfile(const QString& id) {
    // Looks the profile up in the current configuration rather than in the rows; an id that is no
    // longer there does nothing.
    for (const DisplayProfile& profile : m_config.config().betterDisplay.profiles) {
        if (profile.id != id) continue;
        // The outcome callback takes its own copy of the name and does not capture `this`, so the
        // result is still announced if the pane or the profile has gone by then.
        const QString name = profile.name;
        m_client.applyProfile(profile, std::nullopt, [name](BetterDisplayClient::ApplyOutcome outcome) {
            const ApplyReport::Message message = ApplyReport::of(name, outcome, QStringLiteral("Applied ") + name);
            if (message.success) HaldenHUD::shared().showSuccess(message.text);
            else HaldenHUD::shared().showError(message.text);
        });
        return;
    }
}

void BetterDisplayPane::addProfile() { m_profileEditor->setItem(Editing<DisplayProfile>{newItem, std::nullopt}); }

// The editor gets a copy of the profile as it is now, so nothing changes in the configuration
// until saveProfile(). An unknown id opens no page.
void BetterDisplayPane::editProfile(const QString& id) {
    for (const DisplayProfile& profile : m_config.config().betterDisplay.profiles)
        if (profile.id == id) return m_profileEditor->setItem(Editing<DisplayProfile>{id, profile});
}

void BetterDisplayPane::saveProfile(const DisplayProfile& profile, bool isNew) {
    // Edits a copy of the whole configuration and hands it back only if something changed.
    HaldenConfig config = m_config.config();
    if (isNew) {
        BetterDisplayPaneModel::appendProfile(config.betterDisplay, profile);
        m_config.setConfig(config);
    } else if (BetterDisplayPaneModel::replaceProfile(config.betterDisplay, profile)) {
        m_config.setConfig(config); // a profile deleted meanwhile is not brought back
    }
    // The page closes in either case, even when there was no profile left to replace.
    m_profileEditor->setItem(std::nullopt);
}

// Also removes the schedule entries that name the profile. `id` may refer to the copy held by the
// clicked button's connection, and it is read again in the second update. Rows rebuilt after the
// first update must therefore not destroy that button at once, which clear() ensures by deleting
// later.
void BetterDisplayPane::deleteProfile(const QString& id) {
    m_config.updateConfig([&id](HaldenConfig& c) { BetterDisplayPaneModel::removeProfile(c.betterDisplay, id); });
    m_config.updateConfig([&id](HaldenConfig& c) { BetterDisplayPaneModel::removeEntriesOfProfile(c.betterDisplay, id); });
}

// --- schedule ---------------------------------------------------------------------------------------------------------

void BetterDisplayPane::addSchedule() {
    m_scheduleEditor->setItem(Editing<DisplayScheduleEntry>{newItem, std::nullopt});
}

void BetterDisplayPane::editSchedule(const QString& id) {
    for (const DisplayScheduleEntry& entry : m_config.config().betterDisplay.schedules)
        if (entry.id == id) return m_scheduleEditor->setItem(Editing<DisplayScheduleEntry>{id, entry});
}

// Same rules as saveProfile(): a new entry is appended, an existing one is replaced in place, and
// one deleted in the meantime stays deleted.
void BetterDisplayPane::saveSchedule(const DisplayScheduleEntry& entry, bool isNew) {
    HaldenConfig config = m_config.config();
    if (isNew) {
        BetterDisplayPaneModel::appendEntry(config.betterDisplay, entry);
        m_config.setConfig(config);
    } else if (BetterDisplayPaneModel::replaceEntry(config.betterDisplay, entry)) {
        m_config.setConfig(config);
    }
    m_scheduleEditor->setItem(std::nullopt);
}

void BetterDisplayPane::deleteSchedule(const QString& id) {
    m_config.updateConfig([&id](HaldenConfig& c) { BetterDisplayPaneModel::removeEntry(c.betterDisplay, id); });
}

void BetterDisplayPane::setScheduleEnabled(const QString& id, bool enabled) {
    HaldenConfig config = m_config.config();
    // Writes nothing when the entry no longer exists.
    if (BetterDisplayPaneModel::setEntryEnabled(config.betterDisplay, id, enabled)) m_config.setConfig(config);
}

// --- rows ---------------------------------------------------------------------------------------------------------------

QWidget* BetterDisplayPane::makeProfileRow(const DisplayProfile& profile) {
    auto* apply = new QNSettingsAccentButton(QStringLiteral("Apply"), QStringLiteral("play.fill"));
    apply->setToolTip(QStringLiteral("Apply this profile now"));
    apply->setAccessibleName(QStringLiteral("Apply ") + profile.name);
    auto* edit = new QNSettingsEditButton;
    auto* remove = new QNSettingsDeleteButton;
    // The handlers capture a copy of the id, because `profile` refers into reload()'s local
    // configuration, which is gone by the time a button is clicked.
    const QString id = profile.id;
    connect(apply, &QAbstractButton::clicked, this, [this, id] { applyProfile(id); });
    connect(edit, &QAbstractButton::clicked, this, [this, id] { editProfile(id); });
    connect(remove, &QAbstractButton::clicked, this, [this, id] { deleteProfile(id); });
    return new QNSettingsRow(profile.iconName, std::nullopt, profile.name, BetterDisplayPaneModel::profileSummary(profile),
                             buttons({apply, edit, remove}));
}

// Needs the profile list because an entry stores only a profile id, while its title shows the
// name.
QWidget* BetterDisplayPane::makeScheduleRow(const DisplayScheduleEntry& entry, const QList<DisplayProfile>& profiles) {
    auto* toggle = new QNSwitch;
    toggle->setChecked(entry.isEnabled);
    toggle->setAccessibleName(BetterDisplayPaneModel::scheduleTitle(entry, profiles) + QStringLiteral(" enabled"));
    auto* edit = new QNSettingsEditButton;
    auto* remove = new QNSettingsDeleteButton;
    const QString id = entry.id;
    // Connected to clicked, which setChecked() does not emit, so only a user's click writes to the
    // configuration.
    connect(toggle, &QAbstractButton::clicked, this, [this, id](bool on) { setScheduleEnabled(id, on); });
    connect(edit, &QAbstractButton::clicked, this, [this, id] { editSchedule(id); });
    connect(remove, &QAbstractButton::clicked, this, [this, id] { deleteSchedule(id); });
    return new QNSettingsRow(QStringLiteral("clock"), std::nullopt, BetterDisplayPaneModel::scheduleTitle(entry, profiles),
                             BetterDisplayPaneModel::scheduleSubtitle(entry), buttons({toggle, edit, remove}));
}

// Rows go later: the button whose click started this is still in its handler.
void BetterDisplayPane::clear(QVBoxLayout* list, QHash<QString, QWidget*>& rows) {
    // takeAt() hands over the layout item but not the widget, so the two are disposed of
    // separately. Hiding the widget first makes the old row vanish at once although its deletion
    // is still pending.
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The map must not keep pointers to rows that are about to be deleted.
    rows.clear();
}

void BetterDisplayPane::reload() {
    // A copy, so `section` and the items passed to the row builders stay valid throughout the
    // rebuild.
    const HaldenConfig config = m_config.config();
    const BetterDisplayConfig& section = config.betterDisplay;
    // Typing in this field leads back here through configChanged. Skipping an equal text leaves
    // the field alone while the user is in it.
    if (m_trigger->text() != config.search.trigger(BetterDisplayConfig::paletteEntry())) m_trigger->setText(config.search.trigger(BetterDisplayConfig::paletteEntry()));
    // The switch and the group's visibility are set before the early return below, since
    // schedulingEnabled is not part of that comparison.
    m_scheduling->setOn(section.schedulingEnabled);
    m_scheduleGroup->setVisible(!section.profiles.isEmpty());
    // Rows are rebuilt only when a profile or an entry differs. Flipping automatic scheduling, for
    // instance, leaves both lists standing. On the first call m_shown is empty, so the rows are
    // built.
    if (m_shown && m_shown->profiles == section.profiles && m_shown->schedules == section.schedules) return;
    m_shown = section;

    clear(m_profileList, m_profileRows);
    // The placeholder is not entered in m_profileRows, so looking up a row by id cannot return it.
    if (section.profiles.isEmpty())
        m_profileList->addWidget(new QNSettingsRow(QStringLiteral("rectangle.stack"), std::nullopt, QStringLiteral("No Profiles Yet"),
                                                   QStringLiteral("Add a profile to get started")));
    for (qsizetype i = 0; i < section.profiles.size(); ++i) {
        // Dividers go between rows only: three profiles give two dividers, one profile gives none.
        if (i > 0) m_profileList->addWidget(new QNSettingsRowDivider(inset));
        QWidget* row = makeProfileRow(section.profiles[i]);
        m_profileRows.insert(section.profiles[i].id, row);
        m_profileList->addWidget(row);
    }

    // Rebuilt even if only the profiles changed, because the entry titles contain profile names.
    clear(m_scheduleList, m_scheduleRows);
    if (section.schedules.isEmpty())
        m_scheduleList->addWidget(new QNSettingsRow(QStringLiteral("calendar.badge.clock"), std::nullopt, QStringLiteral("No Schedules Yet"),
                                                    QStringLiteral("Add a schedule to auto-apply profiles at set times")));
    for (qsizetype i = 0; i < section.schedules.size(); ++i) {
        if (i > 0) m_scheduleList->addWidget(new QNSettingsRowDivider(inset));
        QWidget* row = makeScheduleRow(section.schedules[i], section.profiles);
        m_scheduleRows.insert(section.schedules[i].id, row);
        m_scheduleList->addWidget(row);
    }
}

// Null when no row has this id.
QWidget* BetterDisplayPane::profileRow(const QString& id) const { return m_profileRows.value(id); }
QWidget* BetterDisplayPane::scheduleRow(const QString& id) const { return m_scheduleRows.value(id); }

// Reads the ids from m_shown rather than from the hash, whose order is arbitrary, so they come in
// display order. The list is empty when there are no profiles, even though a placeholder row is
// showing.
QStringList BetterDisplayPane::profileRowIds() const {
    QStringList ids;
    for (const DisplayProfile& p : m_shown ? m_shown->profiles : QList<DisplayProfile>{}) ids << p.id;
    return ids;
}

QStringList BetterDisplayPane::scheduleRowIds() const {
    QStringList ids;
    for (const DisplayScheduleEntry& e : m_shown ? m_shown->schedules : QList<DisplayScheduleEntry>{}) ids << e.id;
    return ids;
}

// Null while no page exists.
ProfileEditorSheet* BetterDisplayPane::profileEditor() const { return m_profilePage; }
ScheduleEditorSheet* BetterDisplayPane::scheduleEditor() const { return m_schedulePage; }
