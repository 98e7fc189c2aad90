/*
 * Draws a task panel as either a small collapsed tab, painted whole in paintEvent, or an expanded
 * panel with a painted header above a body of child widgets. User actions change m_state and then
 * ask for a rebuild, which throws the body away and makes it again from that state. A store change
 * first tries to patch the list's rows in place and falls back to the rebuild when it can't. The
 * row column, the shared count m_listBuilt and m_listRevision describe one list between them and
 * have to stay in step. Preferred heights go out to the host through a callback.
 */
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "TaskIntegration/Panel/TaskOverlayDetail.h"
#include "TaskIntegration/Panel/TaskOverlayDragView.h"
#include "TaskIntegration/Panel/TaskOverlayPresentation.h"
#include "TaskIntegration/Panel/TaskOverlayRow.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// No widget is passed in here, so the scale is a fixed 2.0, where the labels further down use
// their own devicePixelRatioF().
QIcon symbol(const QString& name, qreal size, const QColor& color) {
    return QIcon(SymbolIcons::pixmap(name, size, color, 2.0));
}

// HexArgb keeps the alpha in the style sheet colour, which the footer's translucent fill depends
// on; plain name() would drop it.
QString css(const QColor& colour) { return colour.name(QColor::HexArgb); }

// Works on a copy of the widget's font, so family and other settings carry over while the widget
// itself keeps its font.
QFont sizedFont(const QWidget* w, int pixels, QFont::Weight weight) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

} // namespace

// The mode is fixed for the view's lifetime: the body and its layout exist in expanded mode alone,
// so code that touches them checks expanded() or m_body first. The final rebuild() needs m_drag
// and the body, hence its place at the end, and in expanded mode it calls the height callback
// before the constructor has returned.
TaskOverlayView::TaskOverlayView(TaskStore& store, TaskOverlayPresentation& presentation, TaskOverlayMode mode,
                                 TaskOverlayState::Beeper beep, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_presentation(presentation), m_mode(mode), m_callbacks(std::move(callbacks)),
      m_state(store, systemTaskClock(), TaskCalendar::current(), std::move(beep)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Reads m_callbacks rather than the parameter, which the initialiser list has already moved
    // from.
    m_drag = new TaskOverlayDragView(expanded(), m_callbacks.onHeaderClick, m_callbacks.onDragEnded, this);
    if (expanded()) {
        m_body = new QWidget(this);
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->setSpacing(0);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Escape leaves the detail page; with no task selected it changes nothing here.
        connect(escape, &QShortcut::activated, this, [this] {
            if (!m_state.selectedTaskID) return;
            m_state.navigateBack();
            scheduleRebuild();
        });
    }
    // Store changes take the cheaper path, which may keep the rows. An edge change needs the full
    // one, because refreshListInPlace() doesn't run layoutHeader(), and the header button's
    // position depends on the edge.
    connect(&store, &TaskStore::tasksChanged, this, [this] { queueRebuild(); });
    connect(&presentation, &TaskOverlayPresentation::edgeChanged, this, [this] { scheduleRebuild(); });
    m_minute = new QTimer(this);
    m_minute->setInterval(60'000);
    // The passing of time alters no task's revision, so an in-place refresh would judge every row
    // current; the tick therefore asks for a full rebuild.
    connect(m_minute, &QTimer::timeout, this, [this] { scheduleRebuild(); });
    m_minute->start();
    rebuild();
}

// The flag outlasts the order of requests within a turn: a store change followed by a scope click,
// or the reverse, shares one timer and ends in one full rebuild.
void TaskOverlayView::scheduleRebuild() {
    m_fullRebuildQueued = true;
    queueRebuild();
}

void TaskOverlayView::queueRebuild() {
    // One rebuild per event-loop turn, however many changes came; none while hidden.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    // With this as the timer's context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before any work, so that a change made during the rebuild can queue another turn
        // instead of being swallowed.
        m_rebuildQueued = false;
        const bool full = std::exchange(m_fullRebuildQueued, false);
        // The full flag is already used up at this point, but nothing is lost: rebuildIfPending()
        // does a full rebuild whatever kind of change was waiting.
        if (!isVisible()) {
            m_rebuildPending = true;
            return;
        }
        if (!full && refreshListInPlace()) return;
        rebuild();
    });
}

// Returns true when the list now matches the store. False from the early checks means there is no
// list to patch, a task is selected, or the list became empty and needs the empty state that
// buildBody() makes; queueRebuild() then does a full rebuild.
bool TaskOverlayView::refreshListInPlace() {
    // Only the store changed: the body stays; rows that still show their task as it is now are kept (moved to
    // their task's new place), the others are made again, and rows still to be made come from the new list.
    if (!m_listBuilt || !m_listColumn || m_state.selectedTaskID) return false;
    const QList<QuorlinTask> tasks = m_state.listTasks();
    if (tasks.isEmpty()) return false;
    // The label exists under the open list alone; the QPointer is null in the completed list and
    // after the footer is deleted.
    if (m_completedCount) m_completedCount->setText(QString::number(m_state.store().completedCount()));
    bool rowsCurrent = rowsLead(tasks);
    // rowsLead() has already shown that the first *m_listBuilt items are rows and that as many
    // tasks exist, so the cast and tasks[i] hold. The loop stops at the first outdated row.
    for (qsizetype i = 0; rowsCurrent && i < *m_listBuilt; ++i)
        rowsCurrent = rowStillShows(*static_cast<TaskOverlayRow*>(m_listColumn->itemAt(int(i))->widget()), tasks[i]);
    if (rowsCurrent) {
        // The change is below the rows made so far: they and the layout stay as they are.
        m_listRevision = m_state.store().currentRevision();
        // Fills up a short list. With 10 rows made and an 11th task appended, min(11, 25) is above
        // 10 and one row is added. rowsLead() has just succeeded, so the lambda doesn't call back
        // into this method.
        if (*m_listBuilt < std::min(tasks.size(), initialRows)) m_buildMoreRows();
        reportHeight(tasks.size());
        // m_headerCount is what paintHeader() last drew, so the header is repainted for a changed
        // count and left alone otherwise.
        if (m_state.actionableCount() != m_headerCount) update(headerRect());
        return true;
    }
    // Rows of tasks no longer among the first go, and so do rows whose kind changed; the rest stay in the column,
    // showing their task as it is now, and only where the order differs is a row moved or made, so the rows around
    // a change keep their places and cached heights.
    const qsizetype keep = std::min(tasks.size(), *m_listBuilt);
    // Maps each task that deserves a row to its final position. With 25 rows made and a new task
    // arriving on top, keep stays 25, the former 25th task is missing from the map, and its row
    // goes until scrolling asks for it again.
    QHash<QUuid, qsizetype> wanted;
    wanted.reserve(keep);
    for (qsizetype i = 0; i < keep; ++i) wanted.insert(tasks[i].id, i);
    // The cast relies on the column holding nothing but task rows before its stretch.
    auto rowAt = [this](int index) { return static_cast<TaskOverlayRow*>(m_listColumn->itemAt(index)->widget()); };
    auto rowCount = [this] { return m_listColumn->count() - 1; }; // the stretch stays last
    bool resized = false; // a row kept takes another height
    // Runs backwards, so taking a row out doesn't shift the indexes still to be visited.
    for (int i = rowCount() - 1; i >= 0; --i) {
        const auto it = wanted.constFind(rowAt(i)->taskId());
        if (it != wanted.cend() && rowStillShows(*rowAt(i), tasks[*it])) continue;
        // A task still listed shows its new revision in the row it has, unless the row's kind changed.
        if (it != wanted.cend() && rowAt(i)->refresh(tasks[*it])) {
            // The row still has its old height here; a different answer for the same width means
            // the column must be laid out again below.
            resized = resized || rowAt(i)->heightForWidth(rowAt(i)->width()) != rowAt(i)->height();
            continue;
        }
        // takeAt() hands over the layout item without deleting it or its widget, so both are
        // deleted here.
        QLayoutItem* item = m_listColumn->takeAt(i);
        delete item->widget();
        delete item;
    }
    // The surviving rows by task, so that the loop below can tell a row to be moved from one to be
    // made.
    QHash<QUuid, TaskOverlayRow*> made;
    for (int i = 0; i < rowCount(); ++i) made.insert(rowAt(i)->taskId(), rowAt(i));
    // Before each pass the rows ahead of i are in their final places. The index advances once
    // tasks[i] sits at i; the branch for a row that moved down leaves it alone and lets the next
    // pass find the match.
    for (int i = 0; i < int(keep);) {
        TaskOverlayRow* at = i < rowCount() ? rowAt(i) : nullptr;
        if (at && at->taskId() == tasks[i].id) {
            ++i;
            continue;
        }
        // A row that moved down: it goes to its place and the rows after it close up.
        if (at && i + 1 < rowCount() && rowAt(i + 1)->taskId() == tasks[i].id) {
            // For rows A B C D and tasks B C A D, A is taken out at 0 and put back at its wanted
            // position 2, giving the right order in one move. Pulling B and then C up would take
            // two. The bound by rowCount() keeps the row ahead of the stretch.
            QLayoutItem* item = m_listColumn->takeAt(i);
            m_listColumn->insertItem(std::min(int(wanted.value(at->taskId())), rowCount()), item);
            continue;
        }
        // A row found here lies further down than i, so taking it out doesn't disturb the
        // insertion index. Tasks without a row get a new one.
        if (TaskOverlayRow* row = made.value(tasks[i].id)) m_listColumn->insertItem(i, m_listColumn->takeAt(m_listColumn->indexOf(row)));
        else insertRow(i, tasks[i]);
        ++i;
    }
    *m_listBuilt = keep;
    // Updated after the rows were checked, since rowStillShows() compares blockers with the
    // previous value; setting it earlier would hide a blocker's change. The row count is stored
    // first as well, because m_buildMoreRows() continues from it.
    m_listRevision = m_state.store().currentRevision();
    if (keep < std::min(tasks.size(), initialRows)) m_buildMoreRows();
    // The new rows measure themselves, then the list takes their heights: in this turn, not in two more. A kept
    // row of another height is measured here, so that the list grows with it in the same turn.
    if (resized) m_listColumn->activate();
    // The null receiver delivers the layout requests pending for all objects of this thread, not
    // just those of the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    reportHeight(tasks.size());
    if (m_state.actionableCount() != m_headerCount) update(headerRect());
    return true;
}

// Compares ids and order, not content; rowStillShows() covers the rest. With 25 rows made and 24
// tasks left the answer is false, which also keeps tasks[i] in range for callers.
bool TaskOverlayView::rowsLead(const QList<QuorlinTask>& tasks) const {
    if (!m_listColumn || !m_listBuilt || *m_listBuilt > tasks.size() || m_listColumn->count() < *m_listBuilt) return false;
    for (qsizetype i = 0; i < *m_listBuilt; ++i) {
        // The stretch item has no widget, so the cast yields null for it and the check fails
        // instead of reading a row that isn't there.
        const auto* row = dynamic_cast<TaskOverlayRow*>(m_listColumn->itemAt(int(i))->widget());
        if (!row || row->taskId() != tasks[i].id) return false;
    }
    return true;
}

bool TaskOverlayView::rowStillShows(const TaskOverlayRow& row, const QuorlinTask& task) const {
    // Equal revisions mean the task itself is unchanged since the row took it.
    if (row.task().revision != task.revision) return false;
    // A row shows whether its blocker is open.
    if (const auto& blockerId = task.blockedByTaskId) {
        // With m_listRevision at 40 and the blocker at 41, the blocker changed after the rows were
        // last checked, so the row is outdated although its own task is not.
        const auto blocker = m_state.store().task(*blockerId);
        if (blocker && blocker->revision > m_listRevision) return false;
    }
    return true;
}

// Leaves *m_listBuilt alone: the caller counts the row. The index must lie ahead of the column's
// stretch.
void TaskOverlayView::insertRow(int index, const QuorlinTask& task) {
    TaskOverlayRow* row = makeRow(task);
    m_listColumn->insertWidget(index, row);
    // Shown now: a layout shows a widget added to a shown parent only on a later turn, and the list would be laid
    // out and painted once without the row and again with it.
    row->show();
}

// Needs m_listColumn and m_listCompleted to be set already. The row is created under the column's
// widget, inside the panel, because it resolves its colours while being built.
TaskOverlayRow* TaskOverlayView::makeRow(const QuorlinTask& task) {
    return new TaskOverlayRow(m_state, task, m_listCompleted, true,
                              [this] {
                                  // The host hears about text entry before the rebuild that brings
                                  // up the editor.
                                  if (m_state.editingTask && m_callbacks.onBeginTextEntry) m_callbacks.onBeginTextEntry();
                                  scheduleRebuild();
                              },
                              m_listColumn->parentWidget());
}

void TaskOverlayView::rebuildIfPending() {
    if (m_rebuildPending) rebuild();
}

// Works at once, visible or not, and leaves a queued rebuild in the queue. The collapsed tab has
// no child widgets that depend on the state, so for it a layout and a repaint are enough.
void TaskOverlayView::rebuild() {
    m_rebuildPending = false;
    if (expanded()) {
        buildHeaderButtons();
        buildBody();
        reportHeight();
    }
    // Comes after buildHeaderButtons(), which leaves the new button without a position.
    layoutHeader();
    update();
}

// Callers that already hold the list pass its size; without one, the state works the height out
// itself.
void TaskOverlayView::reportHeight(std::optional<qsizetype> listSize) {
    const double height = listSize ? m_state.preferredHeight(*listSize) : m_state.preferredHeight();
    if (m_reportedHeight == height) return;
    // Stored before the callback runs, so if the host's reaction leads back here with the same
    // height, the call ends at the check above.
    m_reportedHeight = height;
    if (m_callbacks.onPreferredHeightChange) m_callbacks.onPreferredHeightChange(height);
}

void TaskOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on changes that came while the view was hidden, ahead of its first paint.
    rebuildIfPending();
    // The first report happens even when the value equals the host's height.
    if (expanded() && !m_reportedHeight) reportHeight();
}

void TaskOverlayView::buildHeaderButtons() {
    // The button is replaced rather than altered, since Back and Add differ in style, size and
    // click handler. On the first call the pointer is null and delete does nothing.
    delete m_headerButton;
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Tests the task as well as the id: a selected id whose task can't be found gets the Add
    // button. layoutHeader() uses the same test, and the two must agree or the button lands on the
    // wrong side.
    if (m_state.selectedTaskID && m_state.selectedTask()) {
        button->setText(QStringLiteral("Back"));
        button->setIcon(symbol(QStringLiteral("chevron.left"), 12, QNColors::text(this)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFont(sizedFont(this, 12, QFont::DemiBold));
        button->setToolTip(m_state.backButtonTooltip());
        button->setFixedHeight(28);
        button->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border-radius:14px;padding:0 10px;}")
                                  .arg(css(QNColors::surface(this)), css(QNColors::text(this))));
        connect(button, &QToolButton::clicked, this, [this] {
            m_state.navigateBack();
            scheduleRebuild();
        });
    } else {
        const bool adding = m_state.addingTask;
        button->setIcon(symbol(adding ? QStringLiteral("xmark") : QStringLiteral("plus"), 11, QNColors::text(this)));
        button->setToolTip(m_state.addButtonTooltip());
        button->setFixedSize(22, 22);
        button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:11px;border:none;}")
                                  .arg(css(QNColors::surface(this))));
        connect(button, &QToolButton::clicked, this, [this] {
            if (m_state.toggleAddingTask() && m_callbacks.onBeginTextEntry) {
                m_callbacks.onBeginTextEntry();
                // The input field doesn't exist yet; the rebuild() below makes it before this
                // timer fires. m_quickAdd is a QPointer, so the check also covers a field deleted
                // in between.
                QTimer::singleShot(0, this, [this] {
                    if (m_quickAdd) m_quickAdd->setFocus();
                });
            }
            rebuild();
        });
    }
    // The Add button shows an icon without text, so the tooltip gives assistive tools a name to
    // read.
    button->setAccessibleName(button->toolTip());
    m_headerButton = button;
    // A child created after its parent was shown stays hidden until it is shown itself.
    button->show();
}

// The tab's 48 is repeated as a number in paintTab(); the two have to change together.
QRect TaskOverlayView::headerRect() const { return QRect(0, 0, width(), expanded() ? 52 : 48); }

void TaskOverlayView::layoutHeader() {
    const int headerHeight = headerRect().height();
    // The drag view covers the whole header, so the button is raised above it afterwards;
    // otherwise the drag view would receive its clicks.
    m_drag->setGeometry(0, 0, width(), headerHeight);
    m_drag->raise();
    if (m_headerButton) {
        const QSize size = m_headerButton->sizeHint().expandedTo(m_headerButton->minimumSize());
        const int y = (headerHeight - size.height()) / 2;
        int x;
        // Back sits at the left margin, where paintHeader() leaves room before the title. Add ends
        // just short of the count badge: on the right edge the badge starts at width - 55 and the
        // button ends at width - 75, on the left edge the numbers are 35 and 43.
        if (m_state.selectedTaskID && m_state.selectedTask())
            x = 13;
        else
            x = width() - (m_presentation.edge() == TaskOverlayEdge::right ? 75 : 43) - size.width();
        m_headerButton->setGeometry(x, y, size.width(), size.height());
        m_headerButton->raise();
    }
    if (m_body) m_body->setGeometry(0, headerHeight, width(), height() - headerHeight);
}

void TaskOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutHeader();
}

void TaskOverlayView::buildBody() {
    // The list's bookkeeping goes before its widgets do, so refreshListInPlace() finds no list if
    // the detail page or the empty state takes its place.
    m_listBuilt.reset();
    m_listColumn = nullptr;
    m_buildMoreRows = nullptr;
    // Emptying the layout also deletes the quick-add field; its text survives in
    // m_state.newTaskText.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* divider = new QWidget(m_body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(css(QNColors::glassBorder(this))));
    m_bodyLayout->addWidget(divider);
    // The detail page takes the whole body below the divider, without scope bar or footer.
    if (const auto task = m_state.selectedTask()) {
        m_bodyLayout->addWidget(makeDetail(*task), 1);
        return;
    }
    m_bodyLayout->addWidget(makeScopeBar());
    if (m_state.addingTask) m_bodyLayout->addWidget(makeQuickAddRow());
    const QList<QuorlinTask> tasks = m_state.listTasks();
    m_bodyLayout->addWidget(tasks.isEmpty() ? makeEmptyState() : makeList(tasks), 1);
    m_bodyLayout->addWidget(makeFooter());
}

QWidget* TaskOverlayView::makeScopeBar() {
    auto* holder = new QWidget(m_body);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(12, 8, 12, 8);
    auto* bar = new QWidget(holder);
    // The name lets the style sheet address this widget alone; a bare rule would spread to the
    // tabs inside it.
    bar->setObjectName(QStringLiteral("scopeBar"));
    bar->setStyleSheet(QStringLiteral("#scopeBar{background:%1;border-radius:8px;}").arg(css(QNColors::surface(this))));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (TaskOverlayScope s : {TaskOverlayScope::today, TaskOverlayScope::tomorrow, TaskOverlayScope::all}) {
        auto* tab = new QPushButton(scopeTitle(s), bar);
        tab->setFlat(true);
        tab->setFont(sizedFont(this, 11, QFont::DemiBold));
        const bool on = m_state.isScopeHighlighted(s);
        tab->setStyleSheet(QStringLiteral("QPushButton{border:none;padding:6px 0;border-radius:6px;color:%1;background:%2;}")
                               .arg(css(on ? QNColors::textSelected(this) : QNColors::textMuted(this)),
                                    on ? css(QNColors::accent(this)) : QStringLiteral("transparent")));
        // The scope is captured by value, as the loop variable is gone by the time of a click. The
        // rebuild deletes this tab, so it is left to the next turn, after the handler has
        // returned.
        connect(tab, &QPushButton::clicked, this, [this, s] {
            m_state.selectScope(s);
            scheduleRebuild();
        });
        row->addWidget(tab, 1);
    }
    outer->addWidget(bar);
    return holder;
}

QWidget* TaskOverlayView::makeQuickAddRow() {
    auto* holder = new QWidget(m_body);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(12, 0, 12, 8);
    auto* box = new QWidget(holder);
    box->setObjectName(QStringLiteral("quickAdd"));
    box->setFixedHeight(34);
    box->setStyleSheet(QStringLiteral("#quickAdd{background:%1;border-radius:8px;}").arg(css(QNColors::surface(this))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(9, 0, 9, 0);
    row->setSpacing(6);
    auto* plus = new QLabel(box);
    plus->setPixmap(SymbolIcons::pixmap(QStringLiteral("plus"), 10, QNColors::accent(this), devicePixelRatioF()));
    row->addWidget(plus);
    // Starting from the state's text keeps a half-typed task across rebuilds, such as the one each
    // minute.
    auto* field = new QLineEdit(m_state.newTaskText, box);
    field->setPlaceholderText(QStringLiteral("Add task…"));
    field->setFrame(false);
    field->setFont(sizedFont(this, 11, QFont::Normal));
    field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:%1;}").arg(css(QNColors::text(this))));
    row->addWidget(field, 1);
    auto* send = new QToolButton(box);
    send->setAutoRaise(true);
    send->setIcon(symbol(QStringLiteral("arrow.up.circle.fill"), 15, QNColors::accent(this)));
    send->setToolTip(QStringLiteral("Add task"));
    send->setEnabled(m_state.canSendQuickTask());
    row->addWidget(send);
    auto create = [this] {
        if (m_state.createQuickTask()) {
            // Clearing the field emits textChanged, which empties m_state.newTaskText and updates
            // the send button through the connection below.
            if (m_quickAdd) m_quickAdd->clear();
            scheduleRebuild();
        }
    };
    connect(field, &QLineEdit::textChanged, this, [this, send](const QString& text) {
        m_state.newTaskText = text;
        send->setEnabled(m_state.canSendQuickTask());
    });
    connect(field, &QLineEdit::returnPressed, this, create);
    connect(send, &QToolButton::clicked, this, create);
    m_quickAdd = field;
    // Focus waits a turn, until the row is in the shown body. The field is the timer's context, so
    // a rebuild that deletes it first cancels the call.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    outer->addWidget(box);
    return holder;
}

QWidget* TaskOverlayView::makeList(const QList<QuorlinTask>& tasks) {
    // The rows resolve their colours when built, so they are built inside the panel's tree.
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll->viewport());
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(8);
    const bool completed = m_state.listMode == TaskOverlayListMode::completed;
    // Added before any row and kept last: rows go in at indexes ahead of it, and it takes up the
    // spare height when there are few.
    column->addStretch(1);
    // Rows are made as the list scrolls towards them: a panel shows about fifteen at once, and making hundreds
    // of rows on every change would cost many frames.
    auto built = std::make_shared<qsizetype>(0);
    // These are set before the first insertRow(), because makeRow() reads the column and the
    // completed flag from them.
    m_listColumn = column;
    m_listCompleted = completed;
    m_listBuilt = built;
    // Counts through the shared pointer, so the lambda below, its copies in the scroll bar
    // connections and refreshListInPlace() all see the same number.
    for (; *built < std::min(tasks.size(), initialRows); ++*built) insertRow(int(*built), tasks[*built]);
    // The rows made so far follow the list as it was at the last change; when it has changed since (a change
    // still queued), the rows are brought up to date first, which makes the rows still missing.
    auto more = [this, column, built] {
        const QList<QuorlinTask> list = m_state.listTasks();
        if (!rowsLead(list)) {
            refreshListInPlace();
            return;
        }
        // Adds up to 25 rows at a time: with 60 tasks the count goes 25, 50, 60. When all rows are
        // made, end equals *built and the call does nothing.
        const qsizetype end = std::min(list.size(), *built + initialRows);
        for (; *built < end; ++*built) insertRow(int(*built), list[*built]);
    };
    m_buildMoreRows = more;
    m_listRevision = m_state.store().currentRevision();
    // The styled scroll bar first: it replaces the one the connections below would otherwise go to.
    HaldenScrollInjector::configure(scroll);
    // More rows come within 300 pixels of the end: with a maximum of 2000, from 1700 on. With
    // content as the context, the connection ends when the list is deleted.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, content, [scroll, more](int value) {
        if (value >= scroll->verticalScrollBar()->maximum() - 300) more();
    });
    // Covers lists that are near their end without any scrolling. At value 0 and maximum 120 the
    // test is 0 >= -180, so rows are added; these can raise the maximum and bring the signal
    // again, until more than 300 pixels remain or no tasks are left.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, content, [scroll, more](int, int maximum) {
        if (scroll->verticalScrollBar()->value() >= maximum - 300) more();
    });
    scroll->setWidget(content);
    return scroll;
}

QWidget* TaskOverlayView::makeEmptyState() {
    auto* holder = new QWidget(m_body);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(7);
    column->addStretch(1);
    auto* icon = new QLabel(holder);
    icon->setPixmap(SymbolIcons::pixmap(m_state.emptyStateSymbol(), 25, QNColors::accent(this), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = new QLabel(m_state.emptyStateText(), holder);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(sizedFont(this, 13, QFont::Medium));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(css(QNColors::textMuted(this))));
    column->addWidget(text);
    column->addStretch(1);
    return holder;
}

QWidget* TaskOverlayView::makeFooter() {
    auto* holder = new QWidget(m_body);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(8, 7, 8, 7);
    auto* button = new QPushButton(holder);
    button->setObjectName(QStringLiteral("footer"));
    // The button has no text of its own and its size hint doesn't follow the labels laid out
    // inside it, so the height is set here.
    button->setMinimumHeight(30);
    button->setFlat(true);
    QColor fill = QNColors::surface(this);
    // Scales the theme's own alpha instead of replacing it: 1.0 becomes 0.7, and 0.5 becomes 0.35.
    fill.setAlphaF(fill.alphaF() * 0.7);
    button->setStyleSheet(QStringLiteral("#footer{background:%1;border-radius:7px;border:none;}").arg(css(fill)));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    const bool open = m_state.listMode == TaskOverlayListMode::open;
    auto* icon = new QLabel(button);
    icon->setPixmap(SymbolIcons::pixmap(open ? QStringLiteral("checkmark.circle") : QStringLiteral("chevron.left"), 10,
                                        QNColors::textMuted(this), devicePixelRatioF()));
    row->addWidget(icon);
    auto* text = new QLabel(m_state.footerText(), button);
    text->setFont(sizedFont(this, 10, QFont::Medium));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(css(QNColors::textMuted(this))));
    row->addWidget(text);
    if (open) {
        auto* count = new QLabel(QString::number(m_state.store().completedCount()), button);
        // Lets refreshListInPlace() update the number without rebuilding the footer.
        m_completedCount = count;
        count->setFont(sizedFont(this, 10, QFont::Medium));
        count->setStyleSheet(QStringLiteral("color:%1;").arg(css(QNColors::textDim(this))));
        row->addWidget(count);
    }
    row->addStretch(1);
    if (open) {
        auto* chevron = new QLabel(button);
        chevron->setPixmap(SymbolIcons::pixmap(QStringLiteral("chevron.up"), 10, QNColors::textMuted(this), devicePixelRatioF()));
        row->addWidget(chevron);
    }
    // The labels lie on top of the button and would otherwise take its clicks. The loop finds the
    // labels that exist at this point, so a new one must be added above it.
    for (QLabel* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this] {
        m_state.toggleListMode();
        scheduleRebuild();
    });
    outer->addWidget(button);
    return holder;
}

QWidget* TaskOverlayView::makeDetail(const QuorlinTask& task) {
    auto* holder = new QWidget(m_body);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(14, 10, 14, 12);
    // Reader and editor get the deferred rebuild, since it deletes the very widgets that report
    // the change.
    auto changed = [this] { scheduleRebuild(); };
    if (m_state.editingTask)
        column->addWidget(makeTaskEditor(m_state, task, changed, holder));
    else
        column->addWidget(makeTaskReader(m_state, task, changed, m_callbacks.onBeginTextEntry, m_callbacks.vaults, holder));
    return holder;
}

void TaskOverlayView::paintTab(QPainter& painter) {
    const QRectF header(0, 0, width(), 48);
    QLinearGradient gradient(header.topLeft(), header.bottomLeft());
    gradient.setColorAt(0, QNColors::surface(this));
    gradient.setColorAt(1, QNColors::bg(this));
    painter.fillRect(header, gradient);
    const bool left = m_presentation.edge() == TaskOverlayEdge::left;
    QColor stripe = QNColors::accent(this);
    stripe.setAlphaF(0.65);
    // The stripe runs along the side away from the screen edge: at width - 2 for a tab on the
    // left, at 0 for one on the right.
    painter.fillRect(QRectF(left ? width() - 2 : 0, 0, 2, 48), stripe);
    // Moves the full-width text and icon boxes sideways, which shifts their centred content by 4
    // pixels towards the stripe.
    const double shift = left ? 4 : -4;
    // The count in the primary text colour: white, as on an accent fill, would vanish on the light tab.
    painter.setPen(QNColors::text(this));
    painter.setFont(sizedFont(this, 11, QFont::Bold));
    painter.drawText(QRectF(shift, 8, width(), 16), Qt::AlignCenter,
                     TaskOverlayState::tabCountText(m_state.actionableCount()));
    SymbolIcons::paint(painter, QRectF(shift, 25, width(), 13), QStringLiteral("checklist"), 11, QNColors::accent(this));
}

void TaskOverlayView::paintHeader(QPainter& painter) {
    const bool left = m_presentation.edge() == TaskOverlayEdge::left;
    const auto selected = m_state.selectedTask();
    const qsizetype count = m_state.actionableCount();
    // Noted where the count is drawn, so that refreshListInPlace() compares with what is on
    // screen.
    m_headerCount = count;
    double x = 13;
    double right = width() - 13;
    if (!left) {
        SymbolIcons::paint(painter, QRectF(right - 10, 21, 10, 10), QStringLiteral("chevron.right"), 10, QNColors::textDim(this));
        right -= 20;
    }
    // At a width of 300 the badge spans 265 to 287 on the left edge, and 245 to 267 on the right
    // edge, where the chevron takes 20 pixels first.
    const QRectF badge(right - 22, 15, 22, 22);
    painter.setBrush(QNColors::accent(this));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(badge);
    painter.setPen(QNColors::textSelected(this));
    painter.setFont(sizedFont(this, 11, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    if (selected) {
        // Begins 10 pixels after the Back button, which layoutHeader() places at the same 13; 60
        // stands in for its width when there is no button.
        x += (m_headerButton ? m_headerButton->width() : 60) + 10;
        QFont f = sizedFont(this, 13, QFont::DemiBold);
        f.setStrikeOut(selected->completedAt.has_value());
        painter.setFont(f);
        painter.setPen(selected->completedAt ? QNColors::textDim(this) : QNColors::text(this));
        const QRectF titleRect(x, 6, badge.left() - 10 - x, 40);
        // The title may wrap within a box 40 pixels high, so it is elided at twice the box's
        // width: for a box 180 wide, at 360.
        painter.drawText(titleRect, Qt::AlignVCenter | Qt::TextWordWrap,
                         painter.fontMetrics().elidedText(selected->title, Qt::ElideRight, int(titleRect.width() * 2)));
        return;
    }
    if (left) {
        SymbolIcons::paint(painter, QRectF(x, 21, 10, 10), QStringLiteral("chevron.left"), 10, QNColors::textDim(this));
        x += 20;
    }
    painter.setBrush(QNColors::accent(this));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(x, 14, 3, 24), 1.5, 1.5);
    x += 13;
    painter.setPen(QNColors::text(this));
    painter.setFont(sizedFont(this, 14, QFont::DemiBold));
    painter.drawText(QRectF(x, 9, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tasks"));
    painter.setPen(QNColors::textMuted(this));
    painter.setFont(sizedFont(this, 10, QFont::Normal));
    painter.drawText(QRectF(x, 28, 200, 14), Qt::AlignLeft | Qt::AlignVCenter, TaskOverlayState::attentionText(count));
}

void TaskOverlayView::paintEvent(QPaintEvent* event) {
    // The half-pixel inset centres the one-pixel outline on pixels, so it stays sharp and isn't
    // cut off at the widget's border.
    const QPainterPath outline = TaskOverlayShape{expanded(), m_presentation.edge()}.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QColor background = QNColors::bg(this);
    background.setAlphaF(0.98);
    auto paintFrame = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), background);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QNColors::glassBorder(this), 1));
        painter.drawPath(outline);
    };
    if (!expanded()) {
        // The tab's header fills it edge to edge, under the outline.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), background);
        painter.save();
        painter.setClipPath(outline);
        paintTab(painter);
        // Lifts the clip, which would otherwise cut away the outer half of the outline drawn next.
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QNColors::glassBorder(this), 1));
        painter.drawPath(outline);
        return;
    }
    // The rows show through to this background: a change repaints the part behind the rows it moves, so the
    // background and outline come from a pixmap, and the header is drawn only when it is part of the repaint.
    const QString key = QStringLiteral("taskPanelFrame/%1x%2@%3/%4/%5/%6")
                            .arg(width()).arg(height()).arg(devicePixelRatioF()).arg(int(m_presentation.edge()))
                            .arg(background.name(QColor::HexArgb), QNColors::glassBorder(this).name(QColor::HexArgb));
    QPixmap frame;
    // The key names what paintFrame() depends on: size, pixel ratio, edge and both colours.
    // Anything further it comes to draw from must join the key, or an outdated frame would be
    // reused.
    if (!QPixmapCache::find(key, &frame)) {
        // Allocated in device pixels; setting the ratio then lets paintFrame() draw in the
        // widget's own coordinates.
        frame = QPixmap(size() * devicePixelRatioF());
        frame.setDevicePixelRatio(devicePixelRatioF());
        frame.fill(Qt::transparent);
        QPainter framePainter(&frame);
        paintFrame(framePainter);
        framePainter.end();
        QPixmapCache::insert(key, frame);
    }
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Copies just the parts being repainted. The source rectangle is in device pixels: at a ratio
    // of 2, a 30x40 part at (10, 20) comes from 60x80 at (20, 40).
    for (const QRect& r : event->region())
        painter.drawPixmap(QRectF(r), frame, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    if (!event->region().intersects(headerRect())) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is set after the frame is copied, so it limits the header's drawing alone.
    painter.setClipPath(outline);
    paintHeader(painter);
}
