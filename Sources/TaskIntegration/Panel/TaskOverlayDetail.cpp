#include "TaskIntegration/Panel/TaskOverlayDetail.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "TaskIntegration/Panel/TaskNotesMarkdown.h"
#include "TaskIntegration/TaskDetailSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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
    return {};
}

QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

std::optional<QUrl> noteFile(const QUrl& url, ObsidianVaultDetector& vaults) {
    if (url.scheme() != QLatin1String("obsidian")) return std::nullopt;
    vaults.scanIfNeeded();
    const auto file = TaskLinks::localFile(
        url, [&vaults](const QString& name) { return vaults.vaultRoot(name); }, vaults.vaultRoots());
    if (!file || !QFileInfo::exists(file->toLocalFile())) return std::nullopt;
    return file;
}

QString reminderFactText(qint64 days) {
    if (days == 0) return QStringLiteral("On the day");
    return QStringLiteral("%1 %2 before").arg(days).arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

QString sourceFactText(const QString& source) {
    const QStringList pieces = source.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QStringList words = pieces.first().split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QWidget* makeTaskReader(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        std::function<void()> beginTextEntry, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(10);
    auto* body = new QWidget(page);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const QColor muted = QNColors::textMuted(page), main = QNColors::text(page), dim = QNColors::textDim(page);

    if (task.completedAt)
        column->addWidget(text(QStringLiteral("✓ Completed"), 11, QFont::Medium, QNColors::accent(page), body));
    else if (state.isOverdue(task))
        column->addWidget(text(QStringLiteral("! Overdue"), 11, QFont::Medium, QColor(0xFF9F0A), body));

    auto* facts = new QWidget(body);
    facts->setObjectName(QStringLiteral("facts"));
    facts->setStyleSheet(QStringLiteral("#facts{background:%1;border-radius:9px;}").arg(QNColors::surface(page).name(QColor::HexArgb)));
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(8);
    int row = 0;
    auto fact = [&](const QString& title, const std::optional<QString>& value) {
        auto* name = text(title, 12, QFont::Normal, muted, facts);
        name->setFixedWidth(96);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        auto* shown = text(value.value_or(QStringLiteral("None")), 12, QFont::Normal, value ? main : dim, facts);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(shown, row++, 1);
    };
    const QLocale& locale = state.calendar().locale();
    std::optional<QString> date, time;
    if (task.dueAt) {
        const QDateTime local = task.dueAt->toTimeZone(state.calendar().timeZone());
        date = locale.toString(local.date(), QStringLiteral("dddd, d MMMM yyyy"));
        if (task.dueHasTime.value_or(false)) time = locale.toString(local.time(), QLocale::ShortFormat);
    }
    fact(QStringLiteral("Date"), date);
    fact(QStringLiteral("Time"), time);
    fact(QStringLiteral("Priority"), task.priority ? std::optional(priorityTitle(*task.priority)) : std::nullopt);
    if (task.estimatedMinutes) fact(QStringLiteral("Estimate"), QString::number(*task.estimatedMinutes) + QStringLiteral(" min"));
    if (task.remindDaysBefore) fact(QStringLiteral("Reminder"), reminderFactText(*task.remindDaysBefore));
    if (task.blockedByTaskId) {
        const auto blocker = state.store().task(*task.blockedByTaskId);
        if (blocker && !blocker->deletedAt) {
            fact(blocker->completedAt ? QStringLiteral("After") : QStringLiteral("Blocked by"), blocker->title);
            auto* remove = new QToolButton(facts);
            remove->setAutoRaise(true);
            remove->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark.circle.fill"), 12, dim, 2.0)));
            remove->setToolTip(QStringLiteral("Remove dependency"));
            QObject::connect(remove, &QToolButton::clicked, page, [&state, task] { state.removeDependency(task); });
            grid->addWidget(remove, row - 1, 2);
        }
    }
    if (task.source) {
        const QString source = sourceFactText(*task.source);
        if (!source.isEmpty()) fact(QStringLiteral("Source"), source);
    }
    column->addWidget(facts);

    column->addWidget(text(QStringLiteral("Notes"), 11, QFont::DemiBold, muted, body));
    if (task.notes && !task.notes->isEmpty()) {
        auto* notes = text(renderNotesMarkdown(*task.notes), 12, QFont::Normal, main, body);
        notes->setTextFormat(Qt::RichText);
        notes->setTextInteractionFlags(Qt::TextBrowserInteraction);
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
    for (const QUrl& url : TaskLinks::links(task.notes.value_or(QString())))
        if (TaskLinks::isOpenable(url)) links << url;
    if (!links.isEmpty()) {
        column->addWidget(text(QStringLiteral("Links"), 11, QFont::DemiBold, muted, body));
        for (const QUrl& url : links) {
            const bool obsidian = url.scheme() == QLatin1String("obsidian");
            auto* open = new QPushButton(obsidian ? QStringLiteral("Open in Obsidian") : url.toString(), body);
            open->setFlat(true);
            open->setToolTip(url.toString());
            open->setIcon(QIcon(SymbolIcons::pixmap(obsidian ? QStringLiteral("doc.text") : QStringLiteral("link"), 12,
                                                    QNColors::accent(page), 2.0)));
            QObject::connect(open, &QPushButton::clicked, page, [url] { QDesktopServices::openUrl(url); });
            auto* linkRow = new QHBoxLayout;
            linkRow->setSpacing(8);
            linkRow->addWidget(open, 1);
            // The folder button only for a note file that lies inside its vault and exists.
            if (const auto file = noteFile(url, ObsidianVaultDetector::shared())) {
                auto* folder = new QToolButton(body);
                folder->setAutoRaise(true);
                folder->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("folder"), 12, muted, 2.0)));
                folder->setToolTip(QStringLiteral("Open file: ") + file->toLocalFile());
                QObject::connect(folder, &QToolButton::clicked, page, [file] { QDesktopServices::openUrl(*file); });
                linkRow->addWidget(folder);
            }
            column->addLayout(linkRow);
        }
    }
    column->addStretch(1);
    pageColumn->addWidget(scrolling(body, page), 1);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    auto* edit = new QPushButton(QStringLiteral("Edit"), page);
    QObject::connect(edit, &QPushButton::clicked, page, [&state, task, changed, beginTextEntry] {
        state.beginEditing(task);
        if (beginTextEntry) beginTextEntry();
        changed();
    });
    bar->addWidget(edit);
    auto* complete = new QPushButton(task.completedAt ? QStringLiteral("Reopen") : QStringLiteral("Complete"), page);
    complete->setEnabled(task.completedAt || !state.openBlocker(task));
    QObject::connect(complete, &QPushButton::clicked, page, [&state, task, changed] {
        state.toggleCompletion(task, task.completedAt.has_value());
        state.selectedTaskID.reset();
        changed();
    });
    bar->addWidget(complete);
    bar->addStretch(1);
    auto* remove = new QPushButton(QStringLiteral("Delete"), page);
    colour(remove, QColor(0xFF453A));
    QObject::connect(remove, &QPushButton::clicked, page, [&state, task, changed] {
        state.deleteTask(task);
        state.selectedTaskID.reset();
        changed();
    });
    bar->addWidget(remove);
    pageColumn->addLayout(bar);
    return page;
}

QWidget* makeTaskEditor(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(10);
    auto* form = new QWidget(page);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QColor muted = QNColors::textMuted(page);
    auto heading = [&](const QString& title) { column->addWidget(text(title, 11, QFont::DemiBold, muted, form)); };

    heading(QStringLiteral("Name"));
    auto* name = new QLineEdit(state.titleDraft, form);
    name->setPlaceholderText(QStringLiteral("Task name"));
    QObject::connect(name, &QLineEdit::textChanged, page, [&state](const QString& t) { state.titleDraft = t; });
    column->addWidget(name);

    auto* hasDue = new QCheckBox(QStringLiteral("Due date"), form);
    hasDue->setChecked(state.hasDueDateDraft);
    column->addWidget(hasDue);
    auto* dueBox = new QWidget(form);
    auto* dueColumn = new QVBoxLayout(dueBox);
    dueColumn->setContentsMargins(0, 0, 0, 0);
    auto* days = new QHBoxLayout;
    auto* when = new QDateTimeEdit(state.dueDateDraft, dueBox);
    when->setCalendarPopup(true);
    for (auto [title, offset] : {std::pair{QStringLiteral("Today"), 0}, {QStringLiteral("Tomorrow"), 1}, {QStringLiteral("Next week"), 7}}) {
        auto* day = new QPushButton(title, dueBox);
        day->setCheckable(true);
        day->setChecked(state.isDueDaySelected(offset));
        QObject::connect(day, &QPushButton::clicked, page, [&state, when, offset] {
            state.applyDueDay(offset);
            when->setDateTime(state.dueDateDraft);
        });
        days->addWidget(day);
    }
    dueColumn->addLayout(days);
    dueColumn->addWidget(when);
    auto* hasTime = new QCheckBox(QStringLiteral("Set a time"), dueBox);
    hasTime->setChecked(state.hasDueTimeDraft);
    dueColumn->addWidget(hasTime);
    when->setDisplayFormat(state.hasDueTimeDraft ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    QObject::connect(when, &QDateTimeEdit::dateTimeChanged, page, [&state](const QDateTime& d) { state.dueDateDraft = d; });
    QObject::connect(hasTime, &QCheckBox::toggled, page, [&state, when](bool on) {
        state.hasDueTimeDraft = on;
        when->setDisplayFormat(on ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    });
    dueBox->setVisible(state.hasDueDateDraft);
    QObject::connect(hasDue, &QCheckBox::toggled, page, [&state, dueBox](bool on) {
        state.hasDueDateDraft = on;
        dueBox->setVisible(on);
    });
    column->addWidget(dueBox);

    heading(QStringLiteral("Priority"));
    auto* priorities = new QHBoxLayout;
    priorities->setSpacing(0);
    auto* group = new QButtonGroup(form);
    const std::optional<TaskPriority> choices[] = {std::nullopt, TaskPriority::low, TaskPriority::normal, TaskPriority::high};
    const QString titles[] = {QStringLiteral("None"), QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")};
    for (int i = 0; i < 4; ++i) {
        auto* segment = new QPushButton(titles[i], form);
        segment->setCheckable(true);
        segment->setChecked(state.priorityDraft == choices[i]);
        group->addButton(segment, i);
        priorities->addWidget(segment);
    }
    QObject::connect(group, &QButtonGroup::idClicked, page, [&state, choices](int id) { state.priorityDraft = choices[id]; });
    column->addLayout(priorities);

    auto* numbers = new QGridLayout;
    numbers->addWidget(text(QStringLiteral("Estimate (min)"), 11, QFont::DemiBold, muted, form), 0, 0);
    numbers->addWidget(text(QStringLiteral("Remind days before"), 11, QFont::DemiBold, muted, form), 0, 1);
    auto* estimate = new QLineEdit(state.estimatedMinutesDraft, form);
    estimate->setPlaceholderText(QStringLiteral("Optional"));
    QObject::connect(estimate, &QLineEdit::textChanged, page, [&state](const QString& t) { state.estimatedMinutesDraft = t; });
    auto* remind = new QLineEdit(state.remindDaysBeforeDraft, form);
    remind->setPlaceholderText(QStringLiteral("Optional"));
    QObject::connect(remind, &QLineEdit::textChanged, page, [&state](const QString& t) { state.remindDaysBeforeDraft = t; });
    numbers->addWidget(estimate, 1, 0);
    numbers->addWidget(remind, 1, 1);
    column->addLayout(numbers);

    heading(QStringLiteral("Notes & links"));
    auto* notes = new QPlainTextEdit(state.notesDraft, form);
    notes->setPlaceholderText(QStringLiteral("Context, steps, links…"));
    const int line = notes->fontMetrics().lineSpacing();
    notes->setMinimumHeight(line * 4 + 10);
    notes->setMaximumHeight(line * 10 + 10);
    QObject::connect(notes, &QPlainTextEdit::textChanged, page, [&state, notes] { state.notesDraft = notes->toPlainText(); });
    column->addWidget(notes);
    column->addWidget(text(QStringLiteral("Paste web or obsidian://open links; they open from the task details."), 10,
                           QFont::Normal, QNColors::textDim(page), form));
    if (state.editError) column->addWidget(text(*state.editError, 11, QFont::Normal, QColor(0xFF453A), form));
    column->addStretch(1);
    pageColumn->addWidget(scrolling(form, page), 1);

    auto* bar = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), page);
    QObject::connect(cancel, &QPushButton::clicked, page, [&state, changed] {
        state.editingTask = false;
        changed();
    });
    bar->addWidget(cancel);
    bar->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Save"), page);
    save->setDefault(true);
    save->setToolTip(QStringLiteral("Ctrl+S"));
    auto saveEdits = [&state, id = task.id, changed] {
        state.saveTaskEdits(id);
        changed();
    };
    QObject::connect(save, &QPushButton::clicked, page, saveEdits);
    auto* shortcut = new QShortcut(QKeySequence::Save, page);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, saveEdits);
    bar->addWidget(save);
    pageColumn->addLayout(bar);
    QMetaObject::invokeMethod(name, [name] { name->setFocus(); }, Qt::QueuedConnection);
    return page;
}
