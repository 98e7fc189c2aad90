/*
 * Shows one task as a card and turns clicks, menu choices and drags into calls on the shared
 * TaskOverlayState. The constructor picks the row's widgets from kindOf(); refresh() later puts
 * new data into those same widgets and returns false when the task needs a different set. Drag
 * events mark the target row in the shared state, and paintEvent() reads that mark to highlight
 * the card. Icons, title heights, title pixels and cards are cached, so a change to what one of
 * them depends on has to reach its key or clear it.
 */
#include "TaskIntegration/Panel/TaskOverlayRow.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"
#include "TaskIntegration/Panel/TaskPanelControls.h"
#include "TaskIntegration/Panel/TaskRowPaintCache.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

// Rows draw the same few glyphs many times; drawing one from its SVG costs far more than a lookup.
static QIcon symbol(const QString& name, qreal size, const QColor& color) {
    static QHash<QString, QIcon> cache;
    // The key names everything that shapes the icon. The colour includes its alpha, so the faded
    // icon of a waiting task gets an entry of its own. Entries are not removed, which suits a
    // small, fixed set of names, sizes and colours.
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + color.name(QColor::HexArgb);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, QIcon(SymbolIcons::pixmap(name, size, color, 2.0)));
    return *it;
}

namespace {

// The title: text that opens the task when clicked, wrapped to at most two lines.
class TitleButton : public QLabel {
public:
    TitleButton(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), m_onClick(std::move(onClick)) {
        // A title such as "<b>x</b>" is shown as typed. paintEvent() draws plain text, so the
        // heights QLabel measures must be those of plain text too.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

    // QLabel lays wrapped text out anew on every call, and a layout pass asks each row several times at a few
    // widths.
    int heightForWidth(int width) const override {
        for (const auto& [measuredWidth, height] : m_measured)
            if (measuredWidth == width) return height;
        const int height = QLabel::heightForWidth(width);
        // The slots are filled in a ring: a fifth width overwrites the oldest of the four.
        m_measured[m_nextMeasured] = {width, height};
        m_nextMeasured = (m_nextMeasured + 1) % m_measured.size();
        return height;
    }

    // After a new text: its heights and pixels are measured and drawn again.
    void forgetDrawing() {
        // Width -1 marks a slot as empty. The ring position can stay where it is, since any slot
        // may be filled next.
        m_measured.fill({-1, 0});
        m_drawn.clear();
    }

protected:
    void changeEvent(QEvent* event) override {
        // Only a font or style change alters the heights; a palette or enabled change alters the
        // pixels alone, so the measured heights survive it. Both caches are cleared before QLabel
        // handles the event, so a height asked for from then on is measured anew.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_measured.fill({-1, 0});
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
            m_drawn.clear();
        QLabel::changeEvent(event);
    }
    // As QLabel draws plain wrapped text, from the pixmap of the last paint at this size.
    void paintEvent(QPaintEvent*) override {
        m_drawn.paint(this, [this](QPainter& painter) {
            painter.setFont(font());
            const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap;
            style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
        });
    }
    // An accepted press stops at the title and does not go on to the row's mousePressEvent().
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing outside the title cancels the click.
        if (rect().contains(event->pos()) && m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
    // Mutable because heightForWidth() is const and still records what it measures.
    mutable std::array<std::pair<int, int>, 4> m_measured{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}; // width, height
    mutable size_t m_nextMeasured = 0;
    TaskRowPaintCache m_drawn;
};

} // namespace

// Sets two roles because a widget's default foreground role follows its background role:
// WindowText on a window background, ButtonText on a button one. TitleButton paints with
// foregroundRole().
static void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

TaskOverlayRow::TaskOverlayRow(TaskOverlayState& state, const QuorlinTask& task, bool completed, bool allowsDragging,
                               std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_state(state), m_task(task), m_completed(completed), m_changed(std::move(changed)) {
    const auto blocker = state.openBlocker(task);
    m_kind = kindOf(task, blocker);
    // Must be set before the first faded() call below, which reads it.
    m_blocked = m_kind.blocked;
    // A completed task that still has a blocker is faded and indented like a waiting one, but
    // keeps its check mark and an enabled button, so it can be toggled back.
    const bool lockedOpen = m_blocked && !completed;
    // This flag also stands for "may be dragged": mouseMoveEvent() asks acceptDrops() before it
    // starts a drag.
    setAcceptDrops(allowsDragging);
    if (allowsDragging) setToolTip(QStringLiteral("Drag this task onto another task to place it after that task"));

    auto* row = new QHBoxLayout(this);
    // The extra 10 on the left matches the strip that rowCard() leaves transparent for a blocked
    // task.
    row->setContentsMargins(12 + (m_blocked ? 10 : 0), 10, 12, 10);
    row->setSpacing(10);
    const QString face = lockedOpen ? QStringLiteral("lock") : completed ? QStringLiteral("checkmark.circle.fill")
                                                                         : QStringLiteral("circle");
    m_done = new TaskGlyphButton(symbol(face, 16, faded(lockedOpen ? QNColors::textDim(this) : QNColors::accent(this))),
                                 QSize(16, 16), this);
    m_done->setEnabled(!lockedOpen);
    m_done->setToolTip(TaskOverlayState::completionTooltip(completed, blocker));
    m_done->setAccessibleName(m_done->toolTip());
    // The handler reads m_task when clicked, so after refresh() it acts on the new data.
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_state.toggleCompletion(m_task, m_completed); });
    row->addWidget(m_done, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    m_titleLine = new QHBoxLayout;
    m_titleLine->setSpacing(8);
    m_title = new TitleButton(task.title, [this] {
        m_state.openTask(m_task.id);
        m_changed();
    }, this);
    m_title->setToolTip(QStringLiteral("Show task details"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    titleFont.setStrikeOut(completed);
    m_title->setFont(titleFont);
    // Room for two lines and 2 spare pixels: a line spacing of 16 gives 34. Text beyond that is
    // cut off.
    m_title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2 + 2);
    setTextColour(m_title, faded(completed ? QNColors::textMuted(this) : QNColors::text(this)));
    m_titleLine->addWidget(m_title, 1);
    // Comes after the title is in the line, because showFlag() inserts the flag at index 1.
    showFlag(task);
    column->addLayout(m_titleLine);

    auto* metaRow = new QHBoxLayout;
    metaRow->setSpacing(10);
    if (m_kind.overdue) {
        // Overdue: the due label in orange opens a menu that moves the task to today.
        const QColor orange = faded(QColor(0xFF9F0A));
        m_due = new QToolButton(this);
        m_due->setAutoRaise(true);
        m_due->setIcon(symbol(QStringLiteral("exclamationmark.circle.fill"), 11, orange));
        m_due->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_due->setToolTip(QStringLiteral("Overdue"));
        m_due->setPopupMode(QToolButton::InstantPopup);
        // The colour is written with its alpha, so the fade of a waiting task reaches the label as
        // well.
        m_due->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:0;font-size:11px;}"
                                            "QToolButton::menu-indicator{image:none;}").arg(orange.name(QColor::HexArgb)));
        // Owned by the button, since setMenu() does not take ownership.
        auto* menu = new QMenu(m_due);
        menu->addAction(symbol(QStringLiteral("calendar.badge.checkmark"), 12, QNColors::text(this)),
                        QStringLiteral("Move to Today"), this, [this] { m_state.moveToToday(m_task); });
        m_due->setMenu(menu);
        metaRow->addWidget(m_due);
    }
    if (m_kind.hasFacts) {
        m_facts = new TaskMetaLine({}, faded(QNColors::textMuted(this)), this);
        metaRow->addWidget(m_facts, 1);
    } else {
        metaRow->addStretch(1);
    }
    showFacts(task, blocker, m_kind.overdue);
    // Without a button or facts the line holds only a stretch. It was created without a parent, so
    // nothing else would free it.
    if (m_kind.overdue || m_kind.hasFacts) column->addLayout(metaRow);
    else delete metaRow;
    row->addLayout(column, 1);
}

namespace {

// The facts under a task's title: when it is due (unless overdue, which has its own button), its estimate, what it
// waits for.
QList<TaskMetaLine::Item> factsOf(const TaskOverlayState& state, const QuorlinTask& task,
                                  const std::optional<QuorlinTask>& blocker, bool overdue, const QColor& muted) {
    QList<TaskMetaLine::Item> facts;
    // A missing dueHasTime counts as a date without a time and gets the calendar icon.
    if (task.dueAt && !overdue)
        facts.append({symbol(task.dueHasTime.value_or(false) ? QStringLiteral("clock") : QStringLiteral("calendar"), 11, muted),
                      state.dueLabel(task)});
    // Tests that an estimate is present, not its size.
    if (task.estimatedMinutes)
        facts.append({symbol(QStringLiteral("hourglass"), 11, muted), QString::number(*task.estimatedMinutes) + QStringLiteral("m")});
    if (blocker) facts.append({symbol(QStringLiteral("link"), 11, muted), QStringLiteral("After ") + blocker->title});
    return facts;
}

} // namespace

// Describes which parts a row needs. A task that is overdue and has neither estimate nor blocker
// has no facts, so it gets the due button alone; with a 30 minute estimate it gets both. A fact
// added to factsOf() needs its condition here too, or a row could lack the line that shows it.
TaskOverlayRow::Kind TaskOverlayRow::kindOf(const QuorlinTask& task, const std::optional<QuorlinTask>& blocker) const {
    Kind kind;
    kind.blocked = blocker.has_value();
    kind.overdue = task.dueAt && m_state.isOverdue(task);
    kind.hasFacts = (task.dueAt && !kind.overdue) || task.estimatedMinutes || blocker; // as factsOf() finds them
    return kind;
}

QColor TaskOverlayRow::faded(QColor colour) const {
    // A waiting task is drawn at 58 % opacity, contents included.
    if (m_blocked) colour.setAlphaF(colour.alphaF() * 0.58f);
    // Scales the alpha the colour already has: 1.0 becomes 0.58, and 0.5 becomes 0.29.
    return colour;
}

void TaskOverlayRow::showFlag(const QuorlinTask& task) {
    // The priority flag: muted for normal, orange for high, none for low or no priority.
    const bool shown = task.priority == TaskPriority::normal || task.priority == TaskPriority::high;
    if (!shown) {
        if (m_flag) m_flag->hide(); // kept for the next revision that has one
        return;
    }
    const bool high = task.priority == TaskPriority::high;
    if (!m_flag) {
        // Created on first need, so a task that gains a priority does not need a new row.
        m_flag = new QLabel(this);
        m_titleLine->insertWidget(1, m_flag, 0, Qt::AlignTop);
    } else if (m_flag->isHidden()) {
        m_flag->show();
    }
    // Rendered for the screen's pixel ratio, so the 10 point flag stays sharp on dense displays.
    m_flag->setPixmap(symbol(QStringLiteral("flag.fill"), 10, faded(high ? QColor(0xFF9F0A) : QNColors::textMuted(this)))
                          .pixmap(QSize(10, 10), devicePixelRatioF()));
    m_flag->setToolTip(high ? QStringLiteral("High priority") : QStringLiteral("Normal priority"));
}

void TaskOverlayRow::showFacts(const QuorlinTask& task, const std::optional<QuorlinTask>& blocker, bool overdue) {
    // Either widget may be absent, depending on the kind the row was built for.
    if (m_due) m_due->setText(m_state.dueLabel(task));
    if (m_facts) m_facts->setItems(factsOf(m_state, task, blocker, overdue, faded(QNColors::textMuted(this))));
}

// Updates the row in place. Both checks come before the first change, so a false result leaves the
// row as it was. A task that gains its first estimate, for example, may need a facts line that was
// never built. The circle, the strike-out and m_completed stay as constructed, so this suits a
// task whose completion has not changed.
bool TaskOverlayRow::refresh(const QuorlinTask& task) {
    if (task.id != m_task.id) return false;
    const auto blocker = m_state.openBlocker(task);
    if (kindOf(task, blocker) != m_kind) return false;
    m_task = task;
    if (m_title->text() != task.title) {
        m_title->setText(task.title);
        // The constructor puts a TitleButton in m_title, which makes the cast valid. An unchanged
        // title skips this and keeps its cached heights and pixels.
        static_cast<TitleButton*>(m_title)->forgetDrawing();
    }
    showFlag(task);
    showFacts(task, blocker, m_kind.overdue);
    m_done->setToolTip(TaskOverlayState::completionTooltip(m_completed, blocker));
    m_done->setAccessibleName(m_done->toolTip());
    // A changed part tells the row's own layout only; the nested lines keep the heights they measured, and the
    // list could take those before the row's layout runs again.
    forgetMeasures(layout());
    // Last, so that the list, when it asks for the row's size again, gets one computed from the
    // cleared measures.
    updateGeometry();
    return true;
}

// Clears an item and then everything nested in it. A widget's item has no layout(), which ends the
// recursion.
void TaskOverlayRow::forgetMeasures(QLayoutItem* item) {
    item->invalidate();
    if (QLayout* nested = item->layout())
        for (int i = 0; i < nested->count(); ++i) forgetMeasures(nested->itemAt(i));
}

// The rounded card behind a row, drawn once per size and look: filling an antialiased path spreads its spans over
// worker threads, which costs more than the fill itself, and a change repaints every row it moves.
static QPixmap rowCard(QSize size, qreal ratio, bool blocked, const QColor& fill, const QColor* outline) {
    // Everything that affects the drawing must be in the key, or a row would get another row's
    // card. A missing outline becomes an empty last part, which keeps plain and highlighted cards
    // apart.
    const QString key = QStringLiteral("taskRowCard/%1x%2@%3/%4/%5/%6")
                            .arg(size.width()).arg(size.height()).arg(ratio).arg(int(blocked))
                            .arg(fill.name(QColor::HexArgb), outline ? outline->name(QColor::HexArgb) : QString());
    QPixmap card;
    if (QPixmapCache::find(key, &card)) return card;
    // Allocated in device pixels but painted in logical ones: 300 x 44 at ratio 2 makes a 600 x 88
    // pixmap.
    card = QPixmap(size * ratio);
    card.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and the corners and the blocked strip are not painted
    // over.
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.75 is half the 1.5 wide outline, so the stroke stays inside the pixmap.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(blocked ? 10.75 : 0.75, 0.75, -0.75, -0.75);
    if (blocked) painter.setOpacity(0.58);
    const QPainterPath path = roundedPath(box, 10, 10, 10, 10);
    painter.fillPath(path, fill);
    if (outline) painter.strokePath(path, QPen(*outline, 1.5));
    painter.end();
    QPixmapCache::insert(key, card);
    return card;
}

void TaskOverlayRow::paintEvent(QPaintEvent*) {
    // With no drag over the list the ID is empty and matches no row.
    const bool target = m_state.dependencyDropTargetID == m_task.id;
    QColor fill = QNColors::surface(this);
    const QColor accent = QNColors::accent(this);
    if (target) {
        fill = accent;
        fill.setAlphaF(0.2);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, rowCard(size(), devicePixelRatioF(), m_blocked, fill, target ? &accent : nullptr));
}

void TaskOverlayRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Edit Task"), this, [this] {
        m_state.beginEditing(m_task);
        m_changed();
    });
    // Tests the stored link, not openBlocker(), so a dependency can be removed even when no open
    // blocker is found for it.
    if (m_task.blockedByTaskId) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Remove Dependency"), this, [this] { m_state.removeDependency(m_task); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Delete Task"), this, [this] { m_state.deleteTask(m_task); });
    menu.exec(event->globalPos());
}

void TaskOverlayRow::mousePressEvent(QMouseEvent* event) { m_pressAt = event->pos(); }

void TaskOverlayRow::mouseMoveEvent(QMouseEvent* event) {
    if (!acceptDrops() || !(event->buttons() & Qt::LeftButton)) return;
    // Horizontal and vertical distance are added: 3 right and 3 down make 6 and start the drag,
    // while smaller movements are ignored.
    if ((event->pos() - m_pressAt).manhattanLength() < 6) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(TaskOverlayState::dragPayload(m_task.id));
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // Blocks until the drop or a cancel. The drop may have changed the tasks by then, so nothing
    // here runs after it.
    drag->exec(Qt::LinkAction | Qt::MoveAction | Qt::CopyAction);
}

void TaskOverlayRow::dragEnterEvent(QDragEnterEvent* event) {
    // Only the presence of text is checked here; whether the payload fits is decided in
    // m_state.drop(). Without the accept below, this row would get no drop event.
    if (!event->mimeData()->hasText()) return;
    m_state.dependencyDropTargetID = m_task.id;
    update();
    event->acceptProposedAction();
}

void TaskOverlayRow::dragLeaveEvent(QDragLeaveEvent*) {
    m_state.dependencyDropTargetID.reset();
    update();
}

void TaskOverlayRow::dropEvent(QDropEvent* event) {
    // Cleared before drop() runs, so the highlight goes away even when the drop is refused.
    m_state.dependencyDropTargetID.reset();
    update();
    // The payload is split into lines; text without a line break arrives as a list of one.
    if (m_state.drop(m_task, m_completed, event->mimeData()->text().split(QLatin1Char('\n'))))
        event->acceptProposedAction();
    else
        event->ignore();
}
