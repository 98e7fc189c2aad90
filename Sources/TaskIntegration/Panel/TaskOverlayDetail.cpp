/*
 * Builds the two pages for a single task, a reader and an editor, and the helpers that turn links,
 * reminders and sources into display text. The handlers of both pages work on the caller's
 * TaskOverlayState by reference, so it must outlive the pages. The reader acts on a copy of the
 * task taken when the page was built. The editor writes each change straight into the state's
 * drafts, and only saving passes them on. Buttons that finish or switch a page end by calling
 * changed(), which tells the caller to bring its display up to date.
 */
#include "TaskIntegration/Panel/TaskOverlayDetail.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "TaskIntegration/Panel/TaskNotesMarkdown.h"
#include "TaskIntegration/Panel/TaskPanelControls.h"
#include "TaskIntegration/TaskDetailSupport.h"

#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Three roles are set because different widgets read different ones: labels WindowText, text
// fields Text and buttons ButtonText.
void colour(QWidget* widget, const QColor& c) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::ButtonText, c);
    widget->setPalette(palette);
}

QLabel* text(const QString& value, int pixels, QFont::Weight weight, const QColor& c, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    QFont f = label->font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    label->setFont(f);
    label->setWordWrap(true);
    colour(label, c);
    return label;
}

QString priorityTitle(TaskPriority p) {
    switch (p) {
    case TaskPriority::low: return QStringLiteral("Low");
    case TaskPriority::normal: return QStringLiteral("Normal");
    case TaskPriority::high: return QStringLiteral("High");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a priority is added but not handled above.
    return {};
}

QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // The content follows the viewport's width, so wrapped text reflows and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content and becomes its parent.
    scroll->setWidget(content);
    HaldenScrollInjector::configure(scroll);
    return scroll;
}

} // namespace

std::optional<QUrl> noteFile(const QUrl& url, const VaultLookup& vaults) {
    // Both lookup functions are required, and an empty VaultLookup therefore yields no file. The
    // scan function alone is optional.
    if (url.scheme() != QLatin1String("obsidian") || !vaults.vaultRoot || !vaults.vaultRoots) return std::nullopt;
    // Must come before vaultRoots() is read below, because the roots may be unknown until the scan
    // has run.
    if (vaults.scanIfNeeded) vaults.scanIfNeeded();
    const auto file = TaskLinks::localFile(url, vaults.vaultRoot, vaults.vaultRoots());
    // Existence is checked when the page is built, not when the button is clicked.
    if (!file || !QFileInfo::exists(file->toLocalFile())) return std::nullopt;
    return file;
}

QString linkTitle(const QUrl& url) {
    if (url.scheme() == QLatin1String("obsidian")) {
        // The note's name as the link writes it: any vault is taken to sit at the root.
        const auto file = TaskLinks::localFile(url, [](const QString&) { return std::optional(QStringLiteral("/")); },
                                               {QStringLiteral("/")});
        // Only the last extension is dropped: "Plan v1.2.md" becomes "Plan v1.2".
        return file ? QFileInfo(file->toLocalFile()).completeBaseName() : QStringLiteral("Obsidian note");
    }
    // The encoded form shows an international host in its ASCII spelling, so letters that merely
    // look alike stay distinguishable.
    const QString host = url.host(QUrl::FullyEncoded);
    // An address without a host is shown whole, so the title does not end up empty.
    return host.isEmpty() ? url.toString() : host;
}

// Gives "On the day" for 0, "1 day before" for 1 and "3 days before" for 3.
QString reminderFactText(qint64 days) {
    if (days == 0) return QStringLiteral("On the day");
    return QStringLiteral("%1 %2 before").arg(days).arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

// Keeps the part before the first colon and capitalises its words: "quick add:7" becomes "Quick
// Add". An empty source, or one made only of colons, gives an empty string, and the reader then
// leaves the row out.
QString sourceFactText(const QString& source) {
    const QStringList pieces = source.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QStringList words = pieces.first().split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The task is copied into the handlers, so the reference need not outlive this call. `changed` is
// called without a test and must not be empty, while `beginTextEntry` may be. The page is the
// context of the connections, so they end when it is destroyed.
QWidget* makeTaskReader(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        std::function<void()> beginTextEntry, const VaultLookup& vaults, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(10);
    auto* body = new QWidget(page);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const QColor muted = QNColors::textMuted(page), main = QNColors::text(page), dim = QNColors::textDim(page);

    // Completion wins over the overdue mark, so a task finished late shows only "Completed". An
    // open task that is not overdue gets no line.
    if (task.completedAt)
        column->addWidget(text(QStringLiteral("✓ Completed"), 11, QFont::Medium, QNColors::accent(page), body));
    else if (state.isOverdue(task))
        column->addWidget(text(QStringLiteral("! Overdue"), 11, QFont::Medium, QColor(0xFF9F0A), body));

    auto* facts = new QWidget(body);
    facts->setObjectName(QStringLiteral("facts"));
    // The name selector limits the background to this box; a bare rule would also apply to the
    // widgets inside it.
    facts->setStyleSheet(QStringLiteral("#facts{background:%1;border-radius:9px;}").arg(QNColors::surface(page).name(QColor::HexArgb)));
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    int row = 0;
    // Adds one row to the grid. `row` is captured by reference and advanced here, so the rows stay
    // consecutive when optional facts are left out. A missing value appears as a dimmed "None".
    auto fact = [&](const QString& title, const QString& symbol, const std::optional<QString>& value) {
        // The title with its symbol, in a fixed 96-point column.
        auto* name = new QWidget(facts);
        name->setFixedWidth(96);
        auto* nameLine = new QHBoxLayout(name);
        nameLine->setContentsMargins(0, 6, 0, 6);
        nameLine->setSpacing(5);
        auto* icon = new QLabel(name);
        icon->setPixmap(SymbolIcons::pixmap(symbol, 11, muted, page->devicePixelRatioF()));
        nameLine->addWidget(icon);
        nameLine->addWidget(text(title, 12, QFont::Normal, muted, name), 1);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        auto* shown = text(value.value_or(QStringLiteral("None")), 12, QFont::Normal, value ? main : dim, facts);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setContentsMargins(0, 6, 0, 6);
        grid->addWidget(shown, row++, 1);
    };
    const QLocale& locale = state.calendar().locale();
    std::optional<QString> date, time;
    if (task.dueAt) {
        // Converted before the date is taken, because the day depends on the zone: 23:30 UTC is
        // already 01:30 on the next day at UTC+2.
        const QDateTime local = task.dueAt->toTimeZone(state.calendar().timeZone());
        date = locale.toString(local.date(), QStringLiteral("dddd, d MMMM yyyy"));
        // An absent flag counts as no time, so the Time row shows "None" and not the clock part of
        // the stored instant.
        if (task.dueHasTime.value_or(false)) time = state.calendar().timeText(local.time());
    }
    fact(QStringLiteral("Date"), QStringLiteral("calendar"), date);
    fact(QStringLiteral("Time"), QStringLiteral("clock"), time);
    fact(QStringLiteral("Priority"), QStringLiteral("flag"),
         task.priority ? std::optional(priorityTitle(*task.priority)) : std::nullopt);
    // Unlike date, time and priority, the facts from here on get a row only when they have a
    // value.
    if (task.estimatedMinutes)
        fact(QStringLiteral("Estimate"), QStringLiteral("hourglass"), QString::number(*task.estimatedMinutes) + QStringLiteral(" min"));
    if (task.remindDaysBefore) fact(QStringLiteral("Reminder"), QStringLiteral("bell"), reminderFactText(*task.remindDaysBefore));
    if (task.blockedByTaskId) {
        const auto blocker = state.store().task(*task.blockedByTaskId);
        // A blocker that cannot be found or was deleted gets no row. A completed one stays visible
        // as "After", since it no longer holds the task back.
        if (blocker && !blocker->deletedAt) {
            fact(blocker->completedAt ? QStringLiteral("After") : QStringLiteral("Blocked by"),
                 blocker->completedAt ? QStringLiteral("link") : QStringLiteral("lock"), blocker->title);
            auto* remove = new QToolButton(facts);
            remove->setAutoRaise(true);
            remove->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark.circle.fill"), 12, dim, 2.0)));
            remove->setToolTip(QStringLiteral("Remove dependency"));
            QObject::connect(remove, &QToolButton::clicked, page, [&state, task] { state.removeDependency(task); });
            // fact() has already moved on to the next row, so row - 1 is the blocker's own row.
            grid->addWidget(remove, row - 1, 2);
        }
    }
    if (task.source) {
        const QString source = sourceFactText(*task.source);
        if (!source.isEmpty()) fact(QStringLiteral("Source"), QStringLiteral("tray.and.arrow.down"), source);
    }
    column->addWidget(facts);

    column->addWidget(text(QStringLiteral("Notes"), 11, QFont::DemiBold, muted, body));
    if (task.notes && !task.notes->isEmpty()) {
        auto* notes = text(renderNotesMarkdown(*task.notes), 12, QFont::Normal, main, body);
        // Set explicitly: the automatic choice could take converted notes without tags for plain
        // text and show their escaped characters as entities.
        notes->setTextFormat(Qt::RichText);
        notes->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // Off, so that a click arrives as linkActivated and the label does not open the address
        // itself.
        notes->setOpenExternalLinks(false);
        // Links in the notes open only when they are web or Obsidian links.
        QObject::connect(notes, &QLabel::linkActivated, page, [](const QString& link) {
            const QUrl url(link);
            if (TaskLinks::isOpenable(url)) QDesktopServices::openUrl(url);
        });
        column->addWidget(notes);
    } else {
        column->addWidget(text(QStringLiteral("No notes"), 12, QFont::Normal, dim, body));
    }
    QList<QUrl> links;
    // Addresses that may not be opened are left out first, so the heading appears only when at
    // least one row follows.
    for (const QUrl& url : TaskLinks::links(task.notes.value_or(QString())))
        if (TaskLinks::isOpenable(url)) links << url;
    if (!links.isEmpty()) {
        column->addWidget(text(QStringLiteral("Links"), 11, QFont::DemiBold, muted, body));
        for (const QUrl& url : links) {
            const bool obsidian = url.scheme() == QLatin1String("obsidian");
            auto* linkRow = new TaskLinkRow(obsidian ? QStringLiteral("doc.text") : QStringLiteral("link"), linkTitle(url),
                                            obsidian ? QStringLiteral("Open in Obsidian") : url.toString(), body);
            linkRow->setToolTip(url.toString());
            // The address is captured by value, because the list it comes from ends with this
            // function.
            QObject::connect(linkRow, &QAbstractButton::clicked, page, [url] { QDesktopServices::openUrl(url); });
            // The folder button only for a note file that lies inside its vault and exists.
            if (const auto file = noteFile(url, vaults)) {
                auto* folder = new QNSymbolButton(QStringLiteral("folder"), 12, QNColors::textMuted, linkRow);
                folder->setToolTip(QStringLiteral("Open file: ") + file->toLocalFile());
                folder->setAccessibleName(folder->toolTip());
                QObject::connect(folder, &QAbstractButton::clicked, page, [file] { QDesktopServices::openUrl(*file); });
                // The button sits inside the row but has its own handler: the row opens the link,
                // the button the file on disk.
                linkRow->setTrailing(folder);
            }
            column->addWidget(linkRow);
        }
    }
    column->addStretch(1);
    // Only the body scrolls. It takes the spare height, which keeps the button bar at the bottom
    // of the page.
    pageColumn->addWidget(scrolling(body, page), 1);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    auto* edit = new QNSettingsAccentButton(QStringLiteral("Edit"), QStringLiteral("pencil"), false, false, page);
    QObject::connect(edit, &QAbstractButton::clicked, page, [&state, task, changed, beginTextEntry] {
        state.beginEditing(task);
        if (beginTextEntry) beginTextEntry();
        // Called last, as in the other handlers: the caller may replace this page in response, so
        // nothing after it should touch the page.
        changed();
    });
    bar->addWidget(edit);
    auto* complete = new TaskBorderedButton(task.completedAt ? QStringLiteral("Reopen") : QStringLiteral("Complete"),
                                            task.completedAt ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark.circle"),
                                            QNColors::accent, page);
    // A completed task can be reopened at any time; an open one can be completed only when nothing
    // open blocks it.
    complete->setEnabled(task.completedAt || !state.openBlocker(task));
    QObject::connect(complete, &QAbstractButton::clicked, page, [&state, task, changed] {
        // The completion state comes from the copied task, so the click does what the button's
        // label says even if the stored task has changed since.
        state.toggleCompletion(task, task.completedAt.has_value());
        // Cleared before changed(), so the caller finds no selected task when it updates.
        state.selectedTaskID.reset();
        changed();
    });
    bar->addWidget(complete);
    bar->addStretch(1);
    auto* remove = new TaskBorderedButton(QStringLiteral("Delete"), QStringLiteral("trash"), QNSystemColors::red, page);
    QObject::connect(remove, &QAbstractButton::clicked, page, [&state, task, changed] {
        state.deleteTask(task);
        state.selectedTaskID.reset();
        changed();
    });
    bar->addWidget(remove);
    pageColumn->addLayout(bar);
    return page;
}

// The fields are filled from the drafts in the state, and only the task's id is used. The drafts
// must therefore be set up with beginEditing() first. It also means that a page built again in the
// middle of an edit shows what was typed, not the stored task.
QWidget* makeTaskEditor(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(10);
    auto* form = new QWidget(page);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0); // room for the scroller, which lies over the content
    column->setSpacing(12);
    auto heading = [](const QString& title, QWidget* owner) {
        return new QNLabel(title, QNFonts::system(11, QFont::DemiBold), QNColors::textMuted, owner);
    };
    // A labelled switch: the label (11 pt semibold, muted) at the leading edge, the switch after it.
    auto labelledSwitch = [&heading](const QString& title, bool on, QWidget* owner, QHBoxLayout* line) {
        auto* toggle = new QNSwitch(owner);
        toggle->setChecked(on);
        toggle->setAccessibleName(title);
        line->addWidget(heading(title, owner));
        line->addWidget(toggle);
        return toggle;
    };

    column->addWidget(heading(QStringLiteral("Name"), form));
    auto* name = new TaskEditorField(state.titleDraft, QStringLiteral("Task name"), form);
    // Connected after the field was given its starting text, so only later edits are written to
    // the draft.
    QObject::connect(name, &QLineEdit::textChanged, page, [&state](const QString& t) { state.titleDraft = t; });
    column->addWidget(name);

    auto* dueLine = new QHBoxLayout;
    dueLine->setSpacing(8);
    QNSwitch* hasDue = labelledSwitch(QStringLiteral("Due date"), state.hasDueDateDraft, form, dueLine);
    dueLine->addStretch(1);
    column->addLayout(dueLine);

    auto* dueBox = new QWidget(form);
    auto* dueColumn = new QVBoxLayout(dueBox);
    dueColumn->setContentsMargins(0, 0, 0, 0);
    dueColumn->setSpacing(12);
    auto* days = new QHBoxLayout;
    days->setSpacing(6);
    QList<std::pair<TaskDayButton*, int>> dayButtons;
    // The number is the offset in days from today. It decides both which button is marked and
    // which day a click applies, so "Next week" is the same weekday seven days on.
    for (auto [title, offset] : {std::pair{QStringLiteral("Today"), 0}, {QStringLiteral("Tomorrow"), 1}, {QStringLiteral("Next week"), 7}}) {
        auto* day = new TaskDayButton(title, state.isDueDaySelected(offset), dueBox);
        days->addWidget(day);
        dayButtons.append({day, offset});
    }
    days->addStretch(1);
    dueColumn->addLayout(days);
    auto* calendar = new TaskMonthCalendar(state.dueDateDraft.date(), state.calendar().locale(), dueBox);
    dueColumn->addWidget(calendar, 0, Qt::AlignHCenter);
    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(8);
    QNSwitch* hasTime = labelledSwitch(QStringLiteral("Set a time"), state.hasDueTimeDraft, dueBox, timeLine);
    timeLine->addStretch(1);
    auto* time = new QTimeEdit(state.dueDateDraft.time(), dueBox);
    time->setDisplayFormat(state.calendar().timeFormat()); // hours and minutes in the locale's order
    time->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    time->setFont(QNFonts::system(11));
    time->setAccessibleName(QStringLiteral("Time"));
    // Starts in line with the switch; its toggled handler below takes over from there.
    time->setVisible(state.hasDueTimeDraft);
    timeLine->addWidget(time);
    dueColumn->addLayout(timeLine);
    dueBox->setVisible(state.hasDueDateDraft);
    column->addWidget(dueBox);

    // Every change of the draft date shows in the day buttons, the calendar and the time field.
    auto showDraft = [&state, dayButtons, calendar, time] {
        for (auto [button, offset] : dayButtons) button->setSelected(state.isDueDaySelected(offset));
        // Setting the two widgets would emit their change signals, whose handlers write the draft
        // and call this function again. The blockers silence them until the lambda returns.
        const QSignalBlocker quietCalendar(calendar), quietTime(time);
        calendar->setSelectedDate(state.dueDateDraft.date());
        time->setTime(state.dueDateDraft.time());
    };
    for (auto [button, offset] : dayButtons)
        QObject::connect(button, &QAbstractButton::clicked, page, [&state, offset, showDraft] {
            state.applyDueDay(offset);
            showDraft();
        });
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, page, [&state, calendar, showDraft] {
        // Only the date part is replaced, so a time chosen earlier is kept.
        state.dueDateDraft.setDate(calendar->selectedDate());
        showDraft();
    });
    QObject::connect(time, &QTimeEdit::timeChanged, page, [&state, showDraft](QTime t) {
        // Seconds are dropped, so 09:30:45 is stored as 09:30:00.
        state.dueDateDraft.setTime(QTime(t.hour(), t.minute()));
        showDraft();
    });
    QObject::connect(hasDue, &QAbstractButton::toggled, page, [&state, dueBox](bool on) {
        // Only the flag changes. The draft date stays as it was, so switching off and on again
        // brings back the same day and time.
        state.hasDueDateDraft = on;
        dueBox->setVisible(on);
    });
    QObject::connect(hasTime, &QAbstractButton::toggled, page, [&state, time](bool on) {
        state.hasDueTimeDraft = on;
        time->setVisible(on);
    });

    column->addWidget(heading(QStringLiteral("Priority"), form));
    // Segment values: 0 for none, then the priorities in order.
    const QList<QNOption> priorities = {{0, QStringLiteral("None")}, {1, QStringLiteral("Low")},
                                        {2, QStringLiteral("Normal")}, {3, QStringLiteral("High")}};
    // Relies on the enum counting its values from 0 in the order low, normal, high. Normal is 1
    // and selects segment 2; a click on segment 2 comes back as 2 - 1.
    auto* priority = new QNSegmentedControl(priorities, state.priorityDraft ? int(*state.priorityDraft) + 1 : 0,
                                            QStringLiteral("Priority"), form);
    priority->setObjectName(QStringLiteral("taskPriority"));
    QObject::connect(priority, &QNSegmentedControl::selectionEdited, page, [&state](const QVariant& value) {
        const int index = value.toInt();
        state.priorityDraft = index == 0 ? std::nullopt : std::optional(TaskPriority(index - 1));
    });
    column->addWidget(priority);

    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(8);
    numbers->setVerticalSpacing(4);
    numbers->addWidget(heading(QStringLiteral("Estimate (min)"), form), 0, 0);
    numbers->addWidget(heading(QStringLiteral("Remind days before"), form), 0, 1);
    // Both numbers are kept as the text the user typed; this page neither parses nor rejects them.
    auto* estimate = new TaskEditorField(state.estimatedMinutesDraft, QStringLiteral("Optional"), form);
    QObject::connect(estimate, &QLineEdit::textChanged, page, [&state](const QString& t) { state.estimatedMinutesDraft = t; });
    auto* remind = new TaskEditorField(state.remindDaysBeforeDraft, QStringLiteral("Optional"), form);
    QObject::connect(remind, &QLineEdit::textChanged, page, [&state](const QString& t) { state.remindDaysBeforeDraft = t; });
    numbers->addWidget(estimate, 1, 0);
    numbers->addWidget(remind, 1, 1);
    column->addLayout(numbers);

    column->addWidget(heading(QStringLiteral("Notes & links"), form));
    auto* notes = new TaskNotesEditor(state.notesDraft, QStringLiteral("Context, steps, links…"), form);
    notes->setObjectName(QStringLiteral("taskNotes"));
    // This signal carries no text, unlike that of the single-line fields, so the handler reads the
    // editor itself.
    QObject::connect(notes, &QPlainTextEdit::textChanged, page, [&state, notes] { state.notesDraft = notes->toPlainText(); });
    column->addWidget(notes);
    auto* hint = new QNLabel(QStringLiteral("Paste web or obsidian://open links; they open from the task details."),
                             QNFonts::system(10), QNColors::textDim, form);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // Read only while the page is being built, so the message from a failed save appears once the
    // caller builds the page again after changed().
    if (state.editError) {
        auto* error = new QNLabel(*state.editError, QNFonts::system(11), QNSystemColors::red, form);
        error->setWordWrap(true);
        column->addWidget(error);
    }
    column->addStretch(1);
    pageColumn->addWidget(scrolling(form, page), 1);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    auto* cancel = new TaskBorderedButton(QStringLiteral("Cancel"), std::nullopt, QNColors::accent, page);
    QObject::connect(cancel, &QAbstractButton::clicked, page, [&state, changed] {
        // Clearing the flag is enough to cancel, because the edits so far live only in the drafts
        // and have not reached the task.
        state.editingTask = false;
        changed();
    });
    bar->addWidget(cancel);
    bar->addStretch(1);
    auto* save = new QNSettingsAccentButton(QStringLiteral("Save"), std::nullopt, false, false, page);
    save->setToolTip(QStringLiteral("Ctrl+S"));
    // Shared by the button and the shortcut. The id is copied because the task reference may no
    // longer be valid when the handler runs.
    auto saveEdits = [&state, id = task.id, changed] {
        state.saveTaskEdits(id);
        changed();
    };
    QObject::connect(save, &QAbstractButton::clicked, page, saveEdits);
    auto* shortcut = new QShortcut(QKeySequence::Save, page);
    // The shortcut works while the focus is on the page or on a widget inside it, and does not
    // react elsewhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, saveEdits);
    bar->addWidget(save);
    pageColumn->addLayout(bar);
    // Queued, because the caller has yet to put the returned page into its window, and focus takes
    // effect only for a widget that is shown. With the field as context, the call is dropped if
    // the page is destroyed first.
    QMetaObject::invokeMethod(name, [name] { name->setFocus(); }, Qt::QueuedConnection);
    return page;
}
