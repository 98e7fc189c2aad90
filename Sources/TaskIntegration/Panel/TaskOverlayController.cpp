/*
 * Runs the tab and the expanded panel as two separate top-level windows that share one stored
 * placement and are clipped by window masks. Only show() and showExpanded() create them; toggling,
 * resizing, snapping and screen changes do nothing before that. toggleExpanded() starts two
 * animations side by side, one on the tab and one on the expanded panel's mask, and
 * m_transitioning stays set until the mask animation finishes. The views report height changes,
 * header clicks, finished drags and text entry back through callbacks.
 */
#include "TaskIntegration/Panel/TaskOverlayController.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "Platform/PanelWindowing.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"
#include "TaskIntegration/Panel/TaskOverlayView.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

using namespace TaskOverlayMetrics;

namespace {

constexpr int revealMs = 220;

// A window mask is made of whole pixels, so the curve is flattened to a polygon and its points are
// rounded.
QRegion regionOf(const QPainterPath& path) { return QRegion(path.toFillPolygon().toPolygon()); }

// A rounded rectangle with one radius, limited to half the shorter side.
QPainterPath rounded(const QRectF& rect, double radius) { return roundedPath(rect, radius, radius, radius, radius); }

} // namespace

TaskOverlayController::TaskOverlayController(TaskStore& store) : TaskOverlayController(store, Environment{}) {}

TaskOverlayController::TaskOverlayController(TaskStore& store, Environment environment)
    : m_store(store), m_environment(std::move(environment)) {
    // Both views are handed this beeper, so the default is filled in before a panel can be built.
    if (!m_environment.beep) m_environment.beep = [] { QApplication::beep(); };
    auto* app = qGuiApp;
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { screenParametersChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screenParametersChanged();
    });
    // Runs after the screen has left the list, so the panel's old screen is no longer among the current ones.
    connect(app, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(this, [this] { screenParametersChanged(); }, Qt::QueuedConnection);
    });
}

TaskOverlayController::~TaskOverlayController() {
    // The animations are children of this object and would be deleted only by the QObject base,
    // after the panels and other members their handlers use are gone.
    if (m_reveal) m_reveal->stop();
    if (m_tabChange) m_tabChange->stop();
}

UserDefaults& TaskOverlayController::defaults() const {
    return m_environment.defaults ? *m_environment.defaults : UserDefaults::shared();
}

// Falls back to the default both when nothing is stored and when the stored bytes do not decode,
// so callers need no error path.
TaskOverlayPlacement TaskOverlayController::loadPlacement() const {
    const QVariant stored = defaults().value(placementKey);
    if (!stored.isValid()) return TaskOverlayPlacement::defaultPlacement();
    return TaskOverlayPlacement::decoded(stored.toByteArray()).value_or(TaskOverlayPlacement::defaultPlacement());
}

void TaskOverlayController::save(const TaskOverlayPlacement& placement) {
    defaults().setValue(placementKey, placement.encoded());
    defaults().sync();
}

// WA_Moved is set once a widget has been given an explicit position. A panel that was not placed
// yet gives null, as does one whose centre lies on no screen; callers then choose another screen
// themselves.
QScreen* TaskOverlayController::screenOf(QWidget* panel) const {
    if (!panel || !panel->testAttribute(Qt::WA_Moved)) return nullptr;
    return QGuiApplication::screenAt(panel->geometry().center());
}

QScreen* TaskOverlayController::currentScreen() const {
    if (QScreen* screen = screenOf(m_expanded ? m_expandedPanel.get() : m_collapsedPanel.get())) return screen;
    return QGuiApplication::primaryScreen();
}

std::unique_ptr<QWidget> TaskOverlayController::makePanel(QSizeF size, TaskOverlayMode mode, TaskOverlayView*& view) {
    const bool collapsed = mode == TaskOverlayMode::collapsed;
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // The tab takes no keyboard focus, so showing or clicking it leaves typing in the user's
    // current window. The expanded panel keeps the normal behaviour because it holds text fields.
    if (collapsed) flags |= Qt::WindowDoesNotAcceptFocus;
    auto panel = std::make_unique<QWidget>(nullptr, flags);
    panel->setObjectName(collapsed ? QStringLiteral("taskOverlayTab") : QStringLiteral("taskOverlayPanel"));
    panel->setWindowTitle(QStringLiteral("Tasks"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    if (collapsed) panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFixedSize(size.toSize());
    setFeedbackPrivate(panel.get(), true);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold a guarded pointer that turns null when the controller is destroyed, so a
    // late call from a view is dropped.
    QPointer<TaskOverlayController> self = this;
    TaskOverlayView::Callbacks callbacks;
    callbacks.onPreferredHeightChange = [self](double height) {
        if (self) self->updateExpandedHeight(height);
    };
    callbacks.onBeginTextEntry = [self] {
        if (self) self->beginTextEntry();
    };
    callbacks.onHeaderClick = [self] {
        if (self) self->toggleExpanded();
    };
    callbacks.onDragEnded = [self] {
        if (self) self->saveAndSnapPlacement();
    };
    callbacks.vaults = m_environment.vaults;
    // The panel owns the view as its Qt parent. The reference parameter hands the caller a plain
    // pointer that is valid only while the panel lives.
    view = new TaskOverlayView(m_store, m_presentation, mode, m_environment.beep, std::move(callbacks), panel.get());
    layout->addWidget(view);
    return panel;
}

void TaskOverlayController::makePanels() {
    // Set before the views are built, so they and the first tab mask start out with the saved
    // edge.
    m_presentation.setEdge(loadPlacement().edge);
    m_collapsedPanel = makePanel(collapsedSize, TaskOverlayMode::collapsed, m_collapsedView);
    setTabMask(1);
    m_expandedPanel = makePanel(m_expandedSize, TaskOverlayMode::expanded, m_expandedView);
    // With the tab as context object, the connection ends when that panel is destroyed.
    connect(&m_presentation, &TaskOverlayPresentation::edgeChanged, m_collapsedPanel.get(), [this] { setTabMask(1); });
    const qsizetype dueToday = m_store.tasksForToday(QDateTime::currentDateTime(), TaskCalendar::current()).size();
    // A first height worked out from the number of tasks for today; the view's height callback can
    // replace it later.
    updateExpandedHeight(estimatedExpandedHeight(dueToday));
    // Set last: position(), which updateExpandedHeight() can reach, leaves the expanded mask alone
    // until this is true.
    m_maskReady = true;
}

// Both outlines are in the expanded panel's own coordinates, so the panels must have been placed
// first. A tab at (1880, 400) over a panel at (1600, 300) puts the small outline at (280, 100).
std::optional<TaskOverlayController::MaskPaths> TaskOverlayController::expandedMaskPaths() const {
    if (!m_collapsedPanel || !m_expandedPanel || !m_expandedView) return std::nullopt;
    const QRect tab = m_collapsedPanel->geometry();
    const QRect panel = m_expandedPanel->geometry();
    const QRectF small(QPointF(tab.topLeft() - panel.topLeft()), QSizeF(tab.size()));
    return MaskPaths{rounded(small, 24), rounded(QRectF(QPointF(), QSizeF(panel.size())), 10)};
}

void TaskOverlayController::setExpandedMask(const QPainterPath& path) {
    if (m_expandedPanel) m_expandedPanel->setMask(regionOf(path));
}

void TaskOverlayController::setTabMask(double shown) {
    if (!m_collapsedPanel) return;
    const QSize size = collapsedSize.toSize();
    const QRegion shape = regionOf(TaskOverlayShape{false, m_presentation.edge()}.path(QRectF(QPointF(), collapsedSize)));
    // Below 1 the shape is intersected with the wipe rectangle, so the part still shown keeps the
    // tab's rounded outline.
    m_collapsedPanel->setMask(shown >= 1 ? shape : shape & QRegion(tabWipeRect(size, m_presentation.edge(), shown)));
}

void TaskOverlayController::position(const TaskOverlayPlacement& placement, QScreen* screen) {
    if (!screen || !m_collapsedPanel || !m_expandedPanel) return;
    const UpRect visible = fromScreen(QRectF(screen->availableGeometry()));
    const TaskOverlayFrames frames = overlayFrames(placement, visible, m_expandedSize.height());
    m_collapsedPanel->setGeometry(toScreen(frames.tab).toRect());
    m_expandedPanel->setGeometry(toScreen(frames.expanded).toRect());
    // During a transition the reveal animation owns the expanded mask, and a move or a height
    // change must not overwrite it. Otherwise the mask follows the state: the full outline when
    // expanded, the tab's outline when collapsed.
    if (!m_transitioning && m_maskReady) {
        if (const auto paths = expandedMaskPaths()) setExpandedMask(m_expanded ? paths->full : paths->small);
    }
}

namespace {

// Asks the window manager for the panel's states once it manages the window (its first exposure): requests
// sent before that are not applied to a window the manager has not taken on yet.
class HintsOnExpose : public QObject {
public:
    // Parented to the native window, so it goes away with that window even if no exposure ever
    // comes. The window handle must already exist here.
    HintsOnExpose(QWidget* panel, std::shared_ptr<PanelWindowing> windowing)
        : QObject(panel->windowHandle()), m_panel(panel), m_windowing(std::move(windowing)) {
        panel->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An expose event also arrives when a window stops being visible, hence the second test.
        if (event->type() == QEvent::Expose && m_panel && m_panel->windowHandle()->isExposed()) {
            m_windowing->preparePanel(m_panel);
            watched->removeEventFilter(this);
            // Deleted later rather than at once, because the object is still running its own event
            // handler.
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_panel;
    std::shared_ptr<PanelWindowing> m_windowing;
};

} // namespace

void TaskOverlayController::order(QWidget* panel) {
    // Read before show(): a hidden panel gets a new watcher each time it appears, while a visible
    // one is only raised again.
    const bool wasVisible = panel->isVisible();
    if (!wasVisible && m_environment.windowing) {
        panel->winId(); // creates the native window, so its exposure can be watched
        new HintsOnExpose(panel, m_environment.windowing);
    }
    panel->show();
    panel->raise();
}

void TaskOverlayController::show() {
    if (!m_collapsedPanel || !m_expandedPanel) makePanels();
    position(loadPlacement(), currentScreen());
    // Changed only after currentScreen() has used the old value to find the screen of the panel
    // last in use.
    m_expanded = false;
    m_expandedPanel->hide();
    // A toggle animates either the tab's opacity or its mask, so both are put back to fully shown.
    m_collapsedPanel->setWindowOpacity(1);
    setTabMask(1);
    order(m_collapsedPanel.get());
}

void TaskOverlayController::showExpanded() {
    if (!m_collapsedPanel || !m_expandedPanel) makePanels();
    position(loadPlacement(), currentScreen());
    m_expanded = true;
    m_transitioning = false;
    m_collapsedPanel->hide();
    m_expandedPanel->setWindowOpacity(1);
    if (m_expandedView) m_expandedView->rebuildIfPending(); // its height decides the mask
    // Needed although position() has run: m_expanded still had its old value then, so the mask may
    // be the tab's small outline.
    if (const auto paths = expandedMaskPaths()) setExpandedMask(paths->full);
    order(m_expandedPanel.get());
}

void TaskOverlayController::hide() {
    if (m_collapsedPanel) m_collapsedPanel->hide();
    if (m_expandedPanel) m_expandedPanel->hide();
}

void TaskOverlayController::toggleExpanded() {
    // A click during the animations is dropped, not queued or reversed.
    if (m_transitioning) return;
    if (!m_collapsedPanel || !m_expandedPanel || !m_maskReady) return;
    // Checked before m_transitioning is set: returning after that point would leave the flag on
    // and block later toggles. The paths themselves are read again below, once the panels have
    // been placed.
    if (!expandedMaskPaths()) return;
    m_transitioning = true;
    const bool expanding = !m_expanded;
    m_expanded = expanding;
    QWidget* target = expanding ? m_expandedPanel.get() : m_collapsedPanel.get();
    QScreen* screen = screenOf(target);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) position(loadPlacement(), screen);
    // A pending rebuild can change the panel's height, so it comes before the outlines are
    // measured.
    if (expanding) m_expandedView->rebuildIfPending();
    const MaskPaths paths = *expandedMaskPaths();
    const QPainterPath start = expanding ? paths.small : paths.full;
    // Set before the panel is shown, so it first appears with the starting outline and not as a
    // full rectangle.
    setExpandedMask(start);
    m_expandedPanel->setWindowOpacity(1);
    order(m_expandedPanel.get());
    // Without a compositor window opacity does nothing: the tab withdraws into the screen edge instead of
    // fading, over the same time, and ends in the same state.
    const bool fades = m_environment.windowing && m_environment.windowing->hasCompositor();
    // Expanding starts with the tab fully visible. Collapsing starts it transparent when it can
    // fade; otherwise it stays opaque and the mask below hides it.
    m_collapsedPanel->setWindowOpacity(expanding || !fades ? 1 : 0);
    if (!fades) setTabMask(expanding ? 1 : 0);
    // Raised after the expanded panel, so the tab lies on top of it while it goes or comes.
    order(m_collapsedPanel.get());
    auto* tabChange = fades ? static_cast<QVariantAnimation*>(new QPropertyAnimation(m_collapsedPanel.get(), "windowOpacity", this))
                            : new QVariantAnimation(this);
    // Both times are shorter than the 220 ms reveal, so the tab's change normally ends before the
    // finished handler tidies up.
    tabChange->setDuration(expanding ? 120 : 180);
    tabChange->setEasingCurve(QEasingCurve::InOutQuad);
    tabChange->setStartValue(expanding ? 1.0 : 0.0);
    tabChange->setEndValue(expanding ? 0.0 : 1.0);
    // The property animation writes the opacity by itself; the plain one needs this handler to
    // turn its value into a mask.
    if (!fades)
        connect(tabChange, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setTabMask(value.toDouble()); });
    m_tabChange = tabChange;
    // The animation deletes itself when it stops. The QPointer member then becomes null, which is
    // why it is tested before use.
    tabChange->start(QAbstractAnimation::DeleteWhenStopped);

    // The reveal: the clip moves between the tab's outline and the full panel.
    const QRectF tabRect = paths.small.boundingRect(), fullRect = paths.full.boundingRect();
    auto* reveal = new QVariantAnimation(this);
    reveal->setDuration(revealMs);
    reveal->setEasingCurve(QEasingCurve::InOutQuad);
    // 0 is the tab's outline and 1 the full panel, so collapsing runs the same range backwards.
    reveal->setStartValue(expanding ? 0.0 : 1.0);
    reveal->setEndValue(expanding ? 1.0 : 0.0);
    connect(reveal, &QVariantAnimation::valueChanged, this, [this, tabRect, fullRect](const QVariant& value) {
        setExpandedMask(revealOutline(tabRect, fullRect, value.toDouble()));
    });
    QPointer<QWidget> tab = m_collapsedPanel.get(), panel = m_expandedPanel.get();
    connect(reveal, &QVariantAnimation::finished, this, [this, tab, panel, expanding, full = paths.full] {
        if (expanding) {
            if (tab) {
                // Stopped before the reset below, so a late step cannot write a nearly hidden
                // state over it.
                if (m_tabChange) m_tabChange->stop();
                tab->hide();
                tab->setWindowOpacity(1);
                setTabMask(1);
            }
        } else if (panel) {
            panel->hide();
            // The mask has shrunk to the tab's outline. The full one comes back only after the
            // panel is hidden, so it does not flash up.
            setExpandedMask(full);
        }
        // Cleared last: until here toggles are ignored and position() leaves the mask to the
        // animation.
        m_transitioning = false;
    });
    m_reveal = reveal;
    reveal->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskOverlayController::updateExpandedHeight(double height) {
    if (!m_expandedPanel) return;
    // On the first call neither panel has been placed, so the search ends at the primary screen.
    QScreen* screen = screenOf(m_expandedPanel.get());
    if (!screen) screen = screenOf(m_collapsedPanel.get());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const double target = clampedExpandedHeight(height, screen->availableGeometry().height());
    // Differences up to half a unit are ignored, so rounding in a reported height causes no new
    // resize: 320 to 320.4 stops here, 320 to 321 goes on.
    if (std::abs(m_expandedSize.height() - target) <= 0.5) return;
    m_expandedSize.setHeight(target);
    m_expandedPanel->setFixedSize(m_expandedSize.toSize());
    // The frames depend on the height, so the panel is placed again from the saved placement.
    position(loadPlacement(), screen);
}

void TaskOverlayController::screenParametersChanged() {
    if (!m_collapsedPanel) return;
    QWidget* panel = m_expanded ? m_expandedPanel.get() : m_collapsedPanel.get();
    QScreen* screen = panel ? screenOf(panel) : nullptr;
    // Guards against a screen that still answers for the position but has already left the list.
    if (screen && !QGuiApplication::screens().contains(screen)) screen = nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The saved placement is applied to the new area and is not itself changed, so it still holds
    // when the old screen layout returns.
    position(loadPlacement(), screen);
}

void TaskOverlayController::saveAndSnapPlacement() {
    QWidget* panel = m_expanded ? m_expandedPanel.get() : m_collapsedPanel.get();
    if (!panel) return;
    QScreen* screen = screenOf(panel);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The drop position is reduced to the nearest allowed placement. That same value is saved and
    // applied, so the panel ends up where the next load would put it.
    const TaskOverlayPlacement placement = TaskOverlayPlacement::nearest(
        fromScreen(QRectF(panel->geometry())), fromScreen(QRectF(screen->availableGeometry())));
    save(placement);
    m_presentation.setEdge(placement.edge);
    position(placement, screen);
}

void TaskOverlayController::beginTextEntry() {
    if (!m_expandedPanel) return;
    // Typing needs the keyboard focus, which showing the panel does not guarantee. Qt is asked
    // first, then the window manager where a helper is present; a refusal there is ignored.
    m_expandedPanel->activateWindow();
    if (m_environment.windowing) (void)m_environment.windowing->activate(quint64(m_expandedPanel->winId()));
}
