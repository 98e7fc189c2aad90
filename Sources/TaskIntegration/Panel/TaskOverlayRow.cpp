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
        m_measured[m_nextMeasured] = {width, height};
        m_nextMeasured = (m_nextMeasured + 1) % m_measured.size();
        return height;
    }

protected:
    void changeEvent(QEvent* event) override {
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
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->pos()) && m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
    mutable std::array<std::pair<int, int>, 4> m_measured{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}; // width, height
    mutable size_t m_nextMeasured = 0;
    TaskRowPaintCache m_drawn;
};

} // namespace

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
    m_blocked = blocker.has_value();
    const bool lockedOpen = m_blocked && !completed;
    setAcceptDrops(allowsDragging);
    if (allowsDragging) setToolTip(QStringLiteral("Drag this task onto another task to place it after that task"));
    // A waiting task is drawn at 58 % opacity, contents included.
    auto faded = [this](QColor c) {
        if (m_blocked) c.setAlphaF(c.alphaF() * 0.58f);
        return c;
    };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12 + (m_blocked ? 10 : 0), 10, 12, 10);
    row->setSpacing(10);
    const QString face = lockedOpen ? QStringLiteral("lock") : completed ? QStringLiteral("checkmark.circle.fill")
                                                                         : QStringLiteral("circle");
    auto* done = new TaskGlyphButton(symbol(face, 16, faded(lockedOpen ? QNColors::textDim(this) : QNColors::accent(this))),
                                     QSize(16, 16), this);
    done->setEnabled(!lockedOpen);
    done->setToolTip(TaskOverlayState::completionTooltip(completed, blocker));
    done->setAccessibleName(done->toolTip());
    connect(done, &QAbstractButton::clicked, this, [this] { m_state.toggleCompletion(m_task, m_completed); });
    row->addWidget(done, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* title = new TitleButton(task.title, [this] {
        m_state.openTask(m_task.id);
        m_changed();
    }, this);
    title->setToolTip(QStringLiteral("Show task details"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    titleFont.setStrikeOut(completed);
    title->setFont(titleFont);
    title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2 + 2);
    setTextColour(title, faded(completed ? QNColors::textMuted(this) : QNColors::text(this)));
    titleLine->addWidget(title, 1);
    // The priority flag: muted for normal, orange for high, none for low or no priority.
    if (task.priority == TaskPriority::normal || task.priority == TaskPriority::high) {
        const bool high = task.priority == TaskPriority::high;
        auto* flag = new QLabel(this);
        flag->setPixmap(symbol(QStringLiteral("flag.fill"), 10, faded(high ? QColor(0xFF9F0A) : QNColors::textMuted(this)))
                            .pixmap(QSize(10, 10), devicePixelRatioF()));
        flag->setToolTip(high ? QStringLiteral("High priority") : QStringLiteral("Normal priority"));
        titleLine->addWidget(flag, 0, Qt::AlignTop);
    }
    column->addLayout(titleLine);

    const QColor muted = faded(QNColors::textMuted(this));
    QList<TaskMetaLine::Item> meta;
    const bool overdue = task.dueAt && state.isOverdue(task);
    if (task.dueAt && !overdue)
        meta.append({symbol(task.dueHasTime.value_or(false) ? QStringLiteral("clock") : QStringLiteral("calendar"), 11, muted),
                     state.dueLabel(task)});
    if (task.estimatedMinutes)
        meta.append({symbol(QStringLiteral("hourglass"), 11, muted), QString::number(*task.estimatedMinutes) + QStringLiteral("m")});
    if (blocker) meta.append({symbol(QStringLiteral("link"), 11, muted), QStringLiteral("After ") + blocker->title});
    auto* metaRow = new QHBoxLayout;
    metaRow->setSpacing(10);
    if (overdue) {
        // Overdue: the due label in orange opens a menu that moves the task to today.
        const QColor orange = faded(QColor(0xFF9F0A));
        auto* due = new QToolButton(this);
        due->setAutoRaise(true);
        due->setText(state.dueLabel(task));
        due->setIcon(symbol(QStringLiteral("exclamationmark.circle.fill"), 11, orange));
        due->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        due->setToolTip(QStringLiteral("Overdue"));
        due->setPopupMode(QToolButton::InstantPopup);
        due->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:0;font-size:11px;}"
                                          "QToolButton::menu-indicator{image:none;}").arg(orange.name(QColor::HexArgb)));
        auto* menu = new QMenu(due);
        menu->addAction(symbol(QStringLiteral("calendar.badge.checkmark"), 12, QNColors::text(this)),
                        QStringLiteral("Move to Today"), this, [this] { m_state.moveToToday(m_task); });
        due->setMenu(menu);
        metaRow->addWidget(due);
    }
    if (!meta.isEmpty()) metaRow->addWidget(new TaskMetaLine(meta, muted, this), 1);
    else metaRow->addStretch(1);
    if (overdue || !meta.isEmpty()) column->addLayout(metaRow);
    row->addLayout(column, 1);
}

// The rounded card behind a row, drawn once per size and look: filling an antialiased path spreads its spans over
// worker threads, which costs more than the fill itself, and a change repaints every row it moves.
static QPixmap rowCard(QSize size, qreal ratio, bool blocked, const QColor& fill, const QColor* outline) {
    const QString key = QStringLiteral("taskRowCard/%1x%2@%3/%4/%5/%6")
                            .arg(size.width()).arg(size.height()).arg(ratio).arg(int(blocked))
                            .arg(fill.name(QColor::HexArgb), outline ? outline->name(QColor::HexArgb) : QString());
    QPixmap card;
    if (QPixmapCache::find(key, &card)) return card;
    card = QPixmap(size * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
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
    if ((event->pos() - m_pressAt).manhattanLength() < 6) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(TaskOverlayState::dragPayload(m_task.id));
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::LinkAction | Qt::MoveAction | Qt::CopyAction);
}

void TaskOverlayRow::dragEnterEvent(QDragEnterEvent* event) {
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
    m_state.dependencyDropTargetID.reset();
    update();
    if (m_state.drop(m_task, m_completed, event->mimeData()->text().split(QLatin1Char('\n'))))
        event->acceptProposedAction();
    else
        event->ignore();
}
