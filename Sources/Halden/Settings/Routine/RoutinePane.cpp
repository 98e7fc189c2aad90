/*
 * Builds both tabs of the Routine settings and keeps them in step with the stored configuration,
 * the calendar source and the running module. An edit goes through write() into the routine
 * section; configuration and calendar signals lead back to the refresh methods, which read the
 * stored values again instead of trusting the widgets. Status text takes its own path, from the
 * module's signals to refreshStatus(). The build methods have to run before setTab() and before
 * any refresh, since those use the widget pointers unchecked. The module may be null: calendar
 * access then counts as denied.
 */
#include "Halden/Settings/Routine/RoutinePane.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "RazidodOruzuvudi/RoutineModule.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace RoutinePaneModel;

namespace {

// A card and its footnote, kept together.
QWidget* withFootnote(QWidget* card, const QString& footnote) {
    // Returning one widget lets a caller hide card and text with a single call, as refreshSetup()
    // does with m_permissions.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(footnote));
    return block;
}

// The layout makes the new block the parent of each widget, so the caller hands over ownership. A
// hidden widget takes up no space in the column.
QWidget* stack(std::initializer_list<QWidget*> widgets) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(QNLayout::cardSpacing));
    for (QWidget* w : widgets) column->addWidget(w);
    return block;
}

// The text is dropped when the row has no subtitle label.
void setSubtitle(QNSettingsRow* row, const QString& text) {
    if (QNLabel* subtitle = row->label()->subtitleLabel()) subtitle->setText(text);
}

// The pointer is borrowed from the module and is null without one. The click handlers ask for it
// again each time instead of keeping it, so every use needs its own null test.
CalendarSource* availabilityOf(const std::shared_ptr<RoutineModule>& module) {
    return module ? &module->availability() : nullptr;
}

} // namespace

RoutinePane::RoutinePane(ConfigManager& configManager, std::shared_ptr<RoutineModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Routine"), RoutineConfig::help());
    layout->addWidget(pane);

    // Without a module this falls back to denied, so the pane opens on Setup; with access granted
    // it opens on Breaks.
    const CalendarSource* availability = availabilityOf(m_module);
    m_tab = initialTab(availability ? availability->access() : CalendarAccess::denied);
    m_tabs = new QNSegmentedControl({{QVariant(int(RoutineSettingsTab::setup)), tabTitle(RoutineSettingsTab::setup)},
                                     {QVariant(int(RoutineSettingsTab::breaks)), tabTitle(RoutineSettingsTab::breaks)}},
                                    QVariant(int(m_tab)), QStringLiteral("Routine settings section"));
    // The segments carry the enum as an int inside a QVariant, so the selection is cast back here.
    connect(m_tabs, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& selection) { setTab(RoutineSettingsTab(selection.toInt())); });
    pane->addContent(m_tabs);
    m_setup = buildSetup();
    m_breaks = buildBreaks();
    pane->addContent(m_setup);
    pane->addContent(m_breaks);
    // Only possible now: setTab() shows one of the two tab widgets and hides the other, so both
    // must exist.
    setTab(m_tab);

    // The page is made by the callback, not here, so it reads the calendars and exclusions as they
    // are when the callback runs.
    m_calendarsPresenter = qnSheet(this, 460, 540, {}, [this] { return buildCalendarsPage(); });

    // `this` as the receiver ends these connections when the pane is destroyed, even if the module
    // lives on.
    if (CalendarSource* source = availabilityOf(m_module)) {
        connect(source, &CalendarSource::accessChanged, this, &RoutinePane::refreshSetup);
        connect(source, &CalendarSource::calendarsChanged, this, &RoutinePane::refreshSetup);
    }
    if (m_module) {
        connect(m_module.get(), &RoutineModule::statusLineChanged, this, &RoutinePane::refreshStatus);
        connect(m_module.get(), &RoutineModule::todaySummaryChanged, this, &RoutinePane::refreshStatus);
    }
    // A change made elsewhere (the calendars page, an import) shows at once; the pause states field keeps what
    // the user typed.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) {
        refreshSetup();
        refreshBreaks();
    });
    // The first fill. The build methods leave the access subtitle, the calendar count and the
    // choice of visible rows to these calls.
    refreshSetup();
    refreshBreaks();
    refreshStatus();
}

void RoutinePane::setTab(RoutineSettingsTab tab) {
    m_tab = tab;
    // Needed when the tab is changed from code instead of by a click, so that the control and the
    // visible tab agree.
    m_tabs->setSelection(QVariant(int(tab)));
    m_setup->setVisible(tab == RoutineSettingsTab::setup);
    m_breaks->setVisible(tab == RoutineSettingsTab::breaks);
}

void RoutinePane::write(const std::function<void(RoutineConfig&)>& change) {
    // `change` is captured by reference, and callers capture their locals the same way. This
    // relies on updateConfig() running the function before it returns; a deferred call would find
    // those locals gone.
    m_configManager.updateConfig([&change](HaldenConfig& c) { change(c.routine); });
}

// --- Setup ----------------------------------------------------------------------------------------------------------

QWidget* RoutinePane::buildSetup() {
    const RoutineConfig stored = m_configManager.config().routine;

    auto* accessCard = new QNSettingsCard;
    m_accessRow = accessCard->addRow(new QNSettingsRow(QStringLiteral("calendar"), QNSystemColors::orange,
                                                       QStringLiteral("Calendar Access"), QString()));
    // Holds the whole block, not just the card, so the footnote disappears together with the
    // access row.
    m_permissions = withFootnote(
        accessCard, QStringLiteral("Calendar events hold breaks back during meetings. Event details stay on this computer."));

    auto* calendarsCard = new QNSettingsCard;
    m_calendarsRow = new QNSettingsNavigationRow(QStringLiteral("calendar"), std::nullopt, QStringLiteral("Calendars"),
                                                 QStringLiteral("Which calendars hold breaks back."), QString());
    m_noCalendarsRow = new QNSettingsRow(QStringLiteral("calendar.badge.exclamationmark"), QNSystemColors::orange,
                                         QStringLiteral("No Calendars"),
                                         QStringLiteral("No calendar is available on this system."));
    // Both rows sit in the card without a divider because refreshSetup() shows exactly one of
    // them: the link when there are calendars, the notice when there are none.
    calendarsCard->addWidget(m_calendarsRow);
    calendarsCard->addWidget(m_noCalendarsRow);
    connect(m_calendarsRow, &QAbstractButton::clicked, this, [this] {
        // The list is read again at the click, so the page stays closed if the calendars have gone
        // since the last refresh.
        const CalendarSource* source = availabilityOf(m_module);
        if (source && !source->calendars().isEmpty()) m_calendarsPresenter->setPresented(true);
    });
    QWidget* calendars =
        withFootnote(calendarsCard, QStringLiteral("Free, all-day and declined events never count as busy."));

    auto* granted = new QNSettingsCard;
    granted->addRow(new QNSettingsRow(QStringLiteral("checkmark.circle.fill"), QNSystemColors::green,
                                      QStringLiteral("Calendar Access"), QStringLiteral("Breaks wait for busy events to end")));
    // The counterpart of m_permissions: refreshSetup() shows this card only when access is granted
    // and the other block only when it is not.
    m_grantedCard = granted;

    auto* location = new QNSettingsCard(QStringLiteral("Location Pause"));
    m_entity = location->addRow(new QNSettingsTextField(QStringLiteral("house"), std::nullopt, QStringLiteral("Entity"),
                                                        QStringLiteral("sensor.phone_ssid"), true,
                                                        stored.homeAssistantPauseEntity, 240));
    location->addDivider(48);
    m_pauseStates = location->addRow(new QNSettingsTextField(
        QStringLiteral("mappin.and.ellipse"), std::nullopt, QStringLiteral("Pause States"),
        QStringLiteral("eduroam, University"), false, joinPauseStates(stored.homeAssistantPauseStates), 240));
    // Stored as typed, with no trimming, on every edit.
    connect(m_entity, &QNSettingsTextField::textEdited, this,
            [this](const QString& text) { write([&text](RoutineConfig& r) { r.homeAssistantPauseEntity = text; }); });
    // Each edit stores the parsed list, but the field is not written back. After typing "eduroam,
    // " the list is ["eduroam"]; joining that back into the field would remove the comma and space
    // before the next name could be typed.
    connect(m_pauseStates, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        const QStringList states = parsePauseStates(text);
        write([&states](RoutineConfig& r) { r.homeAssistantPauseStates = states; });
    });
    QWidget* locationBlock = withFootnote(
        location, QStringLiteral("Pauses breaks while a Home Assistant entity is in one of these comma-separated states, "
                                 "such as a phone's Wi-Fi name. Needs Home Assistant set up; checked every minute."));

    m_setupAdvanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("routine.setup"),
                                             stack({m_grantedCard, locationBlock}));
    return stack({m_permissions, calendars, m_setupAdvanced});
}

void RoutinePane::refreshSetup() {
    // Everything below works from these snapshots; no source gives denied and an empty list, which
    // ends in the "No Calendars" row.
    const CalendarSource* source = availabilityOf(m_module);
    const CalendarAccess access = source ? source->access() : CalendarAccess::denied;
    const QList<RoutineCalendar> calendars = source ? source->calendars() : QList<RoutineCalendar>{};
    const RoutineConfig stored = m_configManager.config().routine;

    m_permissions->setVisible(access != CalendarAccess::granted);
    m_grantedCard->setVisible(access == CalendarAccess::granted);
    // Denied and granted both take the else branch. For granted its text is never seen, because
    // the block around the row was hidden above.
    if (access == CalendarAccess::notDetermined) {
        setSubtitle(m_accessRow, QStringLiteral("Needed to keep breaks out of meetings"));
        // A new button is made on each refresh in this state, so it has to be connected here too.
        auto* request = new QNSettingsAccentButton(QStringLiteral("Request Access"));
        connect(request, &QAbstractButton::clicked, this, [this] {
            if (CalendarSource* s = availabilityOf(m_module)) s->requestAccess();
        });
        m_accessRow->setTrailing(request);
    } else {
        // No permission to ask for here: the desktop's calendar store either answers or it does not.
        setSubtitle(m_accessRow, QStringLiteral("Calendar is not available on this system."));
        m_accessRow->setTrailing(nullptr);
    }

    m_calendarsRow->setVisible(!calendars.isEmpty());
    m_noCalendarsRow->setVisible(calendars.isEmpty());
    // With five calendars of which two are excluded this reads "3 of 5". An excluded identifier
    // that matches no present calendar does not change the count.
    m_calendarsRow->setValue(busyCount(calendars, stored.excludedCalendarIDs));
    // Skipped while the field has focus, so a refresh set off by the user's own typing does not
    // replace the text under the cursor. An equal text is not set again either.
    if (!m_entity->field()->hasFocus() && m_entity->text() != stored.homeAssistantPauseEntity)
        m_entity->setText(stored.homeAssistantPauseEntity);
}

// --- the calendars page ---------------------------------------------------------------------------------------------

QWidget* RoutinePane::buildCalendarsPage() {
    // "Done" and no save button: an empty save label gives the footer without a save action.
    auto* page = new QNSheetView(QStringLiteral("Calendars"), QStringLiteral("Done"), QString(), false, false, {});
    // The handler holds the page weakly and tests it before use. qnSheetDismiss() returns the
    // closing action, hence the second pair of parentheses.
    QPointer<QNSheetView> weak(page);
    connect(page->cancelButton(), &QAbstractButton::clicked, page, [weak] {
        if (weak) qnSheetDismiss(weak)();
    });
    auto* card = new QNSettingsCard;
    const CalendarSource* source = availabilityOf(m_module);
    // Used only for the initial state of the switches; their handlers read the list again.
    const QStringList excluded = m_configManager.config().routine.excludedCalendarIDs;
    bool first = true;
    for (const RoutineCalendar& calendar : source ? source->calendars() : QList<RoutineCalendar>{}) {
        // A divider goes before each row but the first, so none is left at the bottom.
        if (!first) card->addDivider(16);
        first = false;
        auto* toggle = card->addRow(new QNSettingsToggle(QString(), std::nullopt, calendar.title, calendar.source,
                                                         countsAsBusy(calendar.id, excluded)));
        // Lets a switch be found by its calendar's identifier.
        toggle->setObjectName(calendar.id);
        // The identifier is copied, as the loop variable is gone by the time of an edit. The
        // exclusions are read at that moment too, so switches changed earlier on the same page are
        // kept: with [A] stored, turning B off writes [A] and then [A, B].
        connect(toggle, &QNSettingsToggle::isOnEdited, this, [this, id = calendar.id](bool on) {
            setCountsAsBusy(id, on, m_configManager.config().routine.excludedCalendarIDs, [this](const QStringList& list) {
                write([&list](RoutineConfig& r) { r.excludedCalendarIDs = list; });
            });
        });
    }
    page->addContent(withFootnote(
        card, QStringLiteral("Events in calendars that are on count as busy. Turn off calendars other people own.")));
    // A QPointer, so it turns null by itself once the page is destroyed.
    m_calendarsPage = page;
    return page;
}

// --- Breaks ---------------------------------------------------------------------------------------------------------

QTimeEdit* RoutinePane::timeEdit(qint64 RoutineConfig::*field) {
    // The member pointer chooses the setting, so one method serves both wakeTime and bedTime.
    auto* edit = new QTimeEdit;
    // Removes the seconds and the separator before them from the locale's format: "HH:mm:ss"
    // becomes "HH:mm", and "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat).remove(seconds));
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Set before the connection is made, so showing the stored value does not count as an edit.
    edit->setTime(timeOf(m_configManager.config().routine.*field));
    // timeChanged also fires when refreshBreaks() sets the time. The comparison stops that from
    // causing another write: with 420 stored, setting 07:00 gives 420 again and returns.
    connect(edit, &QTimeEdit::timeChanged, this, [this, field](const QTime& time) {
        const qint64 minutes = minutesOf(time);
        if (m_configManager.config().routine.*field == minutes) return;
        write([field, minutes](RoutineConfig& r) { r.*field = minutes; });
    });
    return edit;
}

QWidget* RoutinePane::buildBreaks() {
    const RoutineConfig stored = m_configManager.config().routine;
    auto* statusCard = new QNSettingsCard;
    m_takeBreak = new QNSettingsAccentButton(QStringLiteral("Take Break Now"), QStringLiteral("pause.circle"));
    // The title is a placeholder until refreshStatus() runs at the end of the constructor.
    m_statusRow = statusCard->addRow(new QNSettingsRow(QStringLiteral("figure.mind.and.body"), std::nullopt,
                                                       QStringLiteral("Routine is off"), QString(), m_takeBreak));
    connect(m_takeBreak, &QAbstractButton::clicked, this, [this] {
        if (m_module) m_module->takeBreakNow();
    });

    auto* schedule = new QNSettingsCard(QStringLiteral("Schedule"));
    m_wake = timeEdit(&RoutineConfig::wakeTime);
    m_bed = timeEdit(&RoutineConfig::bedTime);
    schedule->addRow(new QNSettingsRow(QStringLiteral("sunrise"), std::nullopt, QStringLiteral("Wake Time"), std::nullopt, m_wake));
    schedule->addDivider(48);
    schedule->addRow(new QNSettingsRow(QStringLiteral("moon"), std::nullopt, QStringLiteral("Bedtime"), std::nullopt, m_bed));

    auto* breaks = new QNSettingsCard(QStringLiteral("Breaks"));
    auto* advancedCard = new QNSettingsCard;
    const QList<Stepper>& table = RoutinePaneModel::steppers();
    // Position decides the card: entries 0 and 1 go to "Breaks", 2 to 4 to the advanced card.
    // Entries 0 and 2 come first in their cards and get no divider. Reordering or inserting in
    // steppers() means changing these numbers too.
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Stepper& s = table[i];
        QNSettingsCard* card = i < 2 ? breaks : advancedCard;
        if (i != 0 && i != 2) card->addDivider(48);
        // A null subtitle is passed on as no value, not as an empty string; building a QString
        // from it would hide that difference.
        auto* stepper = card->addRow(new QNSettingsStepper(
            QString::fromLatin1(s.icon), std::nullopt, QString::fromLatin1(s.title),
            s.subtitle ? std::optional<QString>(QString::fromLatin1(s.subtitle)) : std::nullopt, stored.*s.field, s.lower,
            s.upper, s.step, QString::fromLatin1(s.unit)));
        connect(stepper, &QNSettingsStepper::valueEdited, this,
                [this, field = s.field](qint64 value) { write([field, value](RoutineConfig& r) { r.*field = value; }); });
        // Appended in table order, which refreshBreaks() needs to pair each stepper with its field
        // by index.
        m_steppers.append(stepper);
    }
    m_breaksAdvanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("routine.breaks"), advancedCard);
    return stack({statusCard, withFootnote(schedule, QStringLiteral("Breaks only happen between these times.")), breaks,
                  m_breaksAdvanced});
}

void RoutinePane::refreshBreaks() {
    const RoutineConfig stored = m_configManager.config().routine;
    const QList<Stepper>& table = RoutinePaneModel::steppers();
    for (qsizetype i = 0; i < m_steppers.size(); ++i) m_steppers[i]->setValue(stored.*table[i].field);
    const QTime wake = timeOf(stored.wakeTime), bed = timeOf(stored.bedTime);
    // An edit is set only if its time and its minute count both differ from the stored value, so
    // one that already stands for the stored minutes is left as the user entered it.
    if (m_wake->time() != wake && minutesOf(m_wake->time()) != stored.wakeTime) m_wake->setTime(wake);
    if (m_bed->time() != bed && minutesOf(m_bed->time()) != stored.bedTime) m_bed->setTime(bed);
}

// Title and subtitle are both replaced each time; without a module they become "Routine is off"
// and an empty text.
void RoutinePane::refreshStatus() {
    const QString status = m_module ? m_module->statusLine() : QStringLiteral("Routine is off");
    const QString summary = m_module ? m_module->todaySummary() : QString();
    m_statusRow->label()->titleLabel()->setText(status);
    setSubtitle(m_statusRow, summary);
}
