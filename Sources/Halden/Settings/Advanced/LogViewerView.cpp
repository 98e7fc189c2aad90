/*
 * Shows a log as a toolbar above a list, with the reading and parsing of history done on a worker
 * and the rest on the view's own thread. A new filter or range leads to loadHistory, which
 * replaces the model's rows; live mode adds a follower whose callback appends to them. Code that
 * changes the rows takes their count first and hands it to entriesReplaced, which refreshes the
 * toolbar, signals the change and may scroll. The setters write their value back to the control,
 * so a call from code and a click end in the same state. m_followBottom remembers whether the user
 * is at the newest entry.
 */
#include "Halden/Settings/Advanced/LogViewerView.h"

#include "Halden/Settings/Advanced/LogEntryList.h"
#include "Halden/Settings/Advanced/LogSource.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

// Toolbar button

LogToolbarButton::LogToolbarButton(const QString& symbol, const QString& label, const QString& tooltip, bool checkable,
                                   std::optional<QNColorToken> onTint, QWidget* parent)
    : QNButton(parent), m_symbol(symbol), m_onTint(onTint) {
    setText(label);
    setToolTip(tooltip);
    // A button with a symbol alone has no text for a screen reader, so its tooltip becomes its
    // name.
    setAccessibleName(label.isEmpty() ? tooltip : label);
    setCheckable(checkable);
    setFont(QNFonts::system(11));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Padding of 8 on both sides of a 12 wide symbol, plus a gap of 4 and the label when there is one:
// 28 without a label, 56 with a label 24 wide. The fixed size policy makes this the real size, and
// paintEvent must use the same 12 and 4 or the label is cut.
QSize LogToolbarButton::sizeHint() const {
    const QFontMetrics fm(font());
    int w = 8 + 12 + 8;
    if (!text().isEmpty()) w += 4 + fm.horizontalAdvance(text());
    return {w, 22};
}

QColor LogToolbarButton::foregroundColor() const {
    if (!isEnabled()) return QNColors::textDim(this);
    if (isChecked()) return QNColors::textSelected(this);
    return QNColors::text(this);
}

void LogToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so that the border, 1 wide, falls on whole pixels and is not
    // clipped at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 5, 5);
    QColor fill = isChecked() ? (m_onTint ? m_onTint->resolve(this) : QNColors::accent(this)) : QNColors::surfaceHover(this);
    if (isDown()) fill = fill.darker(115);
    p.fillPath(shape, fill);
    if (!isChecked()) {
        p.setPen(QPen(QNColors::glassBorder(this), 1));
        p.drawPath(shape);
    }
    const QColor fg = foregroundColor();
    const QFontMetricsF fm(font());
    const qreal contentWidth = 12 + (text().isEmpty() ? 0 : 4 + fm.horizontalAdvance(text()));
    // Centres symbol and label as one block: with a label 24 wide in a width of 56 the block is
    // 40, so the symbol starts at 8 and the label at 8 + 16 = 24.
    qreal x = (width() - contentWidth) / 2;
    SymbolIcons::paint(p, QRectF(x, 0, 12, height()), m_symbol, 12, fg);
    if (!text().isEmpty()) {
        p.setPen(fg);
        p.setFont(font());
        p.drawText(QRectF(x + 16, 0, width() - x - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

// The log area's surface: the glass fill in a rounded rectangle with its border.
namespace {
class LogAreaFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(shape, QNColors::glass(this));
        p.setPen(QPen(QNColors::glassBorder(this), 1));
        p.drawPath(shape);
    }
};
} // namespace

// Viewer

LogViewerView::LogViewerView(QWidget* parent) : LogViewerView(Environment{}, parent) {}

// The source is filled in here because loadHistory and startStream use it without a check; the
// pasteboard and the clock may stay empty and are settled at each use. updateChrome has to come
// last, as it touches widgets made by both build methods.
LogViewerView::LogViewerView(Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment)), m_model(new LogEntryListModel(this)) {
    if (!m_environment.source) m_environment.source = FileLogSource::quorlinLog();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildToolbar());
    column->addWidget(buildLogArea());
    updateChrome();
}

// m_follower is a member, so it is gone before the QWidget base deletes the child widgets and the
// model that its callback uses.
LogViewerView::~LogViewerView() = default;

const QList<LogEntry>& LogViewerView::entries() const { return m_model->entries(); }

QWidget* LogViewerView::buildToolbar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The options carry the enum values as ints; the selectionEdited handlers below cast them
    // back, and setSelection must be given the same ints.
    QList<QNOption> filters, ranges;
    for (LogFilter f : {LogFilter::all, LogFilter::windowManagement, LogFilter::errorsOnly})
        filters.append({QVariant::fromValue(int(f)), LogFilters::title(f)});
    for (LogTimeRange r : {LogTimeRange::oneMin, LogTimeRange::fiveMin, LogTimeRange::fifteenMin, LogTimeRange::oneHour})
        ranges.append({QVariant::fromValue(int(r)), LogTimeRanges::title(r)});
    m_filterControl = new QNSegmentedControl(filters, int(m_filter), QStringLiteral("Filter"));
    m_filterControl->setFixedWidth(190);
    m_rangeControl = new QNSegmentedControl(ranges, int(m_range), QStringLiteral("Range"));
    m_rangeControl->setFixedWidth(130);
    m_spinner = new QNSpinner(14, 1.5, 80);
    m_count = new QNLabel(QString(), QNFonts::monospaced(11), QNColors::textMuted);
    m_live = new LogToolbarButton(QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("Live"),
                                  QStringLiteral("Stream new log entries in real-time"), true, QNSystemColors::green);
    m_autoScrollButton = new LogToolbarButton(QStringLiteral("arrow.down.to.line"), QString(),
                                              QStringLiteral("Auto-scroll to newest entry"), true);
    m_autoScrollButton->setChecked(m_autoScroll);
    m_refresh = new LogToolbarButton(QStringLiteral("arrow.clockwise"), QString(), QStringLiteral("Refresh"), false);
    m_clear = new LogToolbarButton(QStringLiteral("trash"), QString(), QStringLiteral("Clear"), false);
    m_copy = new LogToolbarButton(QStringLiteral("doc.on.doc"), QString(), QStringLiteral("Copy visible entries to clipboard"), false);
    row->addWidget(m_filterControl);
    row->addWidget(m_rangeControl);
    row->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_spinner, m_count, m_live, m_autoScrollButton, m_refresh, m_clear, m_copy})
        row->addWidget(w, 0, Qt::AlignVCenter);

    connect(m_filterControl, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { setFilter(LogFilter(v.toInt())); });
    connect(m_rangeControl, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { setTimeRange(LogTimeRange(v.toInt())); });
    // clicked, not toggled: setChecked does not emit it, so setLive and setAutoScroll can set the
    // button without being called again.
    connect(m_live, &QAbstractButton::clicked, this, [this](bool on) { setLive(on); });
    connect(m_autoScrollButton, &QAbstractButton::clicked, this, [this](bool on) { setAutoScroll(on); });
    connect(m_refresh, &QAbstractButton::clicked, this, &LogViewerView::refresh);
    connect(m_clear, &QAbstractButton::clicked, this, &LogViewerView::clear);
    connect(m_copy, &QAbstractButton::clicked, this, &LogViewerView::copyEntries);
    return bar;
}

QWidget* LogViewerView::buildLogArea() {
    auto* frame = new LogAreaFrame;
    frame->setFixedHeight(int(logAreaHeight));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(1, 4, 1, 4);
    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LogEntryDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows may differ in height, so each is measured by the delegate instead of taking the first
    // one's size for all.
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    // Rows are measured a batch at a time, so a long history does not hold the main thread.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setAccessibleName(QStringLiteral("Log entries"));
    // The list and its viewport paint no background, which lets the frame's glass fill show
    // through.
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    HaldenScrollInjector::configure(m_list);
    m_placeholder = new QNLabel(emptyText, QNFonts::system(11), QNColors::textMuted);
    m_placeholder->setContentsMargins(12, 12, 12, 12);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // List and placeholder share one cell; the placeholder, added second, lies above the list, and
    // updateChrome shows it only when there is nothing to list.
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_placeholder, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(150);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // Setting the value from code emits neither sliderMoved nor actionTriggered, so the animation
    // never changes m_followBottom; only the user's own scrolling does.
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { m_list->verticalScrollBar()->setValue(v.toInt()); });
    QScrollBar* bar = m_list->verticalScrollBar();
    // While the newest entry is in view it stays there as the rows are measured.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        // The maximum grows with each measured batch. If it goes from 900 to 1500 during the
        // animation, the target moves to 1500; without an animation the bar jumps there. A user
        // who has scrolled up is left in place.
        if (!m_autoScroll || !m_followBottom) return;
        if (m_scroll->state() == QAbstractAnimation::Running) m_scroll->setEndValue(max);
        else bar->setValue(max);
    });
    connect(m_scroll, &QVariantAnimation::finished, this, [this, bar] {
        if (m_autoScroll && m_followBottom) bar->setValue(bar->maximum());
    });
    connect(bar, &QScrollBar::sliderMoved, this, [this, bar](int value) { m_followBottom = value >= bar->maximum(); });
    // When actionTriggered arrives, sliderPosition already holds the new place but value still the
    // old one. A page up from the maximum of 900 to 600 therefore has to be read from
    // sliderPosition to end the following.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) { m_followBottom = bar->sliderPosition() >= bar->maximum(); });
    // Works only while the list itself has the focus, and copies the selected rows, unlike the
    // toolbar's button, which copies them all.
    auto* copy = new QShortcut(QKeySequence::Copy, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &LogViewerView::copySelection);
    return frame;
}

QDateTime LogViewerView::now() const { return m_environment.now ? m_environment.now() : QDateTime::currentDateTime(); }

void LogViewerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. They must not reset the view; hideEvent skips them too, so a minimized window
    // keeps its stream.
    if (event->spontaneous()) return;
    // Shown again: it starts from the beginning, as a new viewer would.
    if (m_hasBeenShown) resetToInitialState();
    m_hasBeenShown = true;
    loadHistory();
}

void LogViewerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) stopStream();
}

// Sets the members directly, since setFilter and setTimeRange would each start a load of their
// own; showEvent starts a single one afterwards. The values repeat the defaults in the header and
// have to change with them. m_isLive is cleared before entriesReplaced, whose updateChrome enables
// the range control again.
void LogViewerView::resetToInitialState() {
    stopStream();
    m_filter = LogFilter::all;
    m_range = LogTimeRange::fiveMin;
    m_isLive = false;
    m_autoScroll = true;
    m_filterControl->setSelection(int(m_filter));
    m_rangeControl->setSelection(int(m_range));
    m_live->setChecked(false);
    m_autoScrollButton->setChecked(true);
    const qsizetype before = m_model->rowCount();
    m_model->clear();
    entriesReplaced(before);
}

// The filter is applied while lines are read, not to the rows already held, so a new one needs a
// new read. The same filter again only sets the control.
void LogViewerView::setFilter(LogFilter filter) {
    m_filterControl->setSelection(int(filter));
    if (filter == m_filter) return;
    m_filter = filter;
    refreshStep();
}

void LogViewerView::setTimeRange(LogTimeRange range) {
    if (m_isLive) {
        // The range is locked while live: the control goes back to the range in force.
        m_rangeControl->setSelection(int(m_range));
        return;
    }
    m_rangeControl->setSelection(int(range));
    if (range == m_range) return;
    m_range = range;
    loadHistory();
}

void LogViewerView::setLive(bool live) {
    m_live->setChecked(live);
    if (live == m_isLive) return;
    // Set before updateChrome, which reads it to lock the range and the refresh button.
    m_isLive = live;
    updateChrome();
    if (live) {
        startStream();
    } else {
        stopStream();
        // Leaving live mode reads the range again, counted back from now, in place of the rows
        // gathered by the stream.
        loadHistory();
    }
}

void LogViewerView::setAutoScroll(bool on) {
    m_autoScrollButton->setChecked(on);
    m_autoScroll = on;
    // Does not scroll by itself: the view moves to the end at the next change of the scroll range
    // or of the number of rows.
    if (on) m_followBottom = true;
}

void LogViewerView::refresh() {
    if (!m_isLive) refreshStep();
}

// Also serves setFilter, which must work while live; refresh does nothing then. The running
// follower holds the old filter, so it is replaced, and the list is emptied first so that rows of
// the old filter do not stay until the load ends.
void LogViewerView::refreshStep() {
    if (!m_isLive) {
        loadHistory();
        return;
    }
    stopStream();
    const qsizetype before = m_model->rowCount();
    m_model->clear();
    entriesReplaced(before);
    startStream();
}

// Empties the list only: the log stays as it is, a running stream goes on, and a refresh brings
// the entries of the range back.
void LogViewerView::clear() {
    const qsizetype before = m_model->rowCount();
    m_model->clear();
    entriesReplaced(before);
}

void LogViewerView::loadHistory() {
    setLoading(true);
    // With a range of 300 seconds at 12:00:00 this is 11:55:00. Time, filter and source are copied
    // to locals because the worker must not touch the view's members; the shared pointer also
    // keeps the source alive for the whole read.
    const QDateTime since = now().addSecs(-LogTimeRanges::seconds(m_range));
    const LogFilter filter = m_filter;
    const std::shared_ptr<LogSource> source = m_environment.source;
    // Loads are not cancelled: each one replaces the list when it finishes, so the last to finish wins.
    runOnWorker<QList<LogEntry>>(
        this,
        [source, since, filter] {
            const Result<QStringList, QString> lines = source->history(since);
            // A failed read becomes a single entry with the reason, so it appears in the list
            // itself.
            if (!lines) return QList<LogEntry>{LogEntry::readError(lines.error())};
            return LogFilters::parseMatching(*lines, filter);
        },
        [this](QList<LogEntry> entries) {
            const qsizetype before = m_model->rowCount();
            // The rows go in before loading ends; otherwise updateChrome would show the
            // placeholder for a moment, and listeners to loadingChanged would still find the old
            // entries.
            m_model->replace(std::move(entries));
            setLoading(false);
            entriesReplaced(before);
        });
}

void LogViewerView::startStream() {
    // Drops an earlier follower first, so that no line is handed on twice.
    stopStream();
    loadHistory();
    // Captured by value: the stream keeps this filter for its whole life, and a new filter needs a
    // new stream.
    const LogFilter filter = m_filter;
    m_follower = m_environment.source->follow([this, filter](const QStringList& lines) {
        QList<LogEntry> entries;
        for (const QString& line : lines) {
            auto entry = LogEntry::parse(line);
            // The live stream leaves debug entries out.
            if (entry && entry->level != LogEntry::Level::debug && LogFilters::matches(filter, *entry)) entries.append(std::move(*entry));
        }
        // A batch with nothing to show changes no rows and sends no signal.
        if (entries.isEmpty()) return;
        const qsizetype before = m_model->rowCount();
        m_model->append(entries, liveLimit);
        entriesReplaced(before);
    });
}

void LogViewerView::stopStream() { m_follower.reset(); }

void LogViewerView::setLoading(bool loading) {
    // Repeated calls with the same state stop here, so loadingChanged is sent only for a real
    // change.
    if (m_isLoading == loading) return;
    m_isLoading = loading;
    updateChrome();
    Q_EMIT loadingChanged(loading);
}

// Scrolls only when the number of rows has changed and some are left: going from 0 to 40 scrolls,
// clearing 40 does not, and a reload that again gives 40 leaves the view where it is. The toolbar
// is updated before the signal, so listeners see the new count.
void LogViewerView::entriesReplaced(qsizetype previousCount) {
    updateChrome();
    Q_EMIT entriesChanged();
    if (m_model->rowCount() != previousCount && m_autoScroll && m_model->rowCount() > 0) scrollToNewest();
}

void LogViewerView::scrollToNewest() {
    // New rows bring the view back to the end even when the user had scrolled up. The maximum read
    // below may still be too small while rows are being measured; the rangeChanged handler then
    // moves the target.
    m_followBottom = true;
    QScrollBar* bar = m_list->verticalScrollBar();
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

void LogViewerView::updateChrome() {
    const qsizetype count = m_model->rowCount();
    m_spinner->setVisible(m_isLoading);
    m_count->setVisible(count > 0);
    m_count->setText(QString::number(count));
    // Hidden during a load, as an empty list does not yet mean that nothing matched.
    m_placeholder->setVisible(count == 0 && !m_isLoading);
    m_rangeControl->setEnabled(!m_isLive);
    // The segments draw no disabled state of their own.
    if (m_isLive && !m_rangeControl->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(m_rangeControl);
        dim->setOpacity(0.4);
        m_rangeControl->setGraphicsEffect(dim);
    } else if (!m_isLive && m_rangeControl->graphicsEffect()) {
        // Setting no effect deletes the installed one. Both branches look at the current effect
        // first, so repeated calls do not make a new one each time.
        m_rangeControl->setGraphicsEffect(nullptr);
    }
    m_refresh->setEnabled(!m_isLive);
}

// Copies the raw lines of all rows in the list, so the filter has already been applied. An empty
// list still overwrites the clipboard, with a short notice; without a pasteboard nothing happens.
void LogViewerView::copyEntries() {
    QStringList lines;
    for (const LogEntry& e : m_model->entries()) lines.append(e.raw);
    const QString text = lines.isEmpty() ? QStringLiteral("No log entries.") : lines.join(u'\n');
    std::shared_ptr<Pasteboard> pasteboard = m_environment.pasteboard ? m_environment.pasteboard : PlatformRegistry::shared().get<Pasteboard>();
    if (pasteboard) pasteboard->setPlainText(text);
}

void LogViewerView::copySelection() {
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // The selection model gives rows in no promised order, often that of the clicks; sorting
    // restores the order of the log.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : rows) lines.append(m_model->entry(index.row()).raw);
    std::shared_ptr<Pasteboard> pasteboard = m_environment.pasteboard ? m_environment.pasteboard : PlatformRegistry::shared().get<Pasteboard>();
    if (pasteboard) pasteboard->setPlainText(lines.join(u'\n'));
}
