#include "CommandPalette/PalettePanel.h"

#include "CommandPalette/PaletteCard.h"
#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/QuickLookWindow.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/KeyboardMap.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

PalettePanel::PalettePanel(PaletteViewModel& model, std::shared_ptr<PanelWindowing> windowing,
                           PaletteContentView::Environment contentEnvironment, PaletteKeyCommands::Environment keyEnvironment)
    : QWidget(nullptr, windowFlags), m_model(model),
      m_windowing(std::move(windowing)) {
    setObjectName(QStringLiteral("PalettePanel"));
    setWindowTitle(QStringLiteral("Command Palette"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    contentEnvironment.dismiss = [this] { animateDismiss(); };
    keyEnvironment.dismiss = [this] { animateDismiss(); };
    m_quickLook = new QuickLookWindow(this);
    m_quickLook->setWindowFlag(Qt::Window);
    if (!keyEnvironment.isQuickLookVisible) keyEnvironment.isQuickLookVisible = [this] { return m_quickLook->isVisible(); };
    if (!keyEnvironment.closeQuickLook) keyEnvironment.closeQuickLook = [this] { m_quickLook->hide(); };
    if (!keyEnvironment.quickLookFile)
        keyEnvironment.quickLookFile = [this](const QString& path) { m_quickLook->showFile(path, frameGeometry()); };
    if (!keyEnvironment.quickLookImage)
        keyEnvironment.quickLookImage = [this](const QByteArray& data) { m_quickLook->showImageData(data, frameGeometry()); };

    m_content = new PaletteContentView(model, std::move(contentEnvironment), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // the content's preferred size decides, not stale minimums
    layout->addWidget(m_content);
    m_overlay = new PaletteTransitionOverlay(this);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, &PalettePanel::drawTransitionFrame);
    m_clock.start();
    m_keys = std::make_unique<PaletteKeyCommands>(model, std::move(keyEnvironment));
    for (QWidget* field : m_content->keyFields()) field->installEventFilter(this);
    connect(m_content, &PaletteContentView::keyFieldAdded, this, [this](QWidget* field) { field->installEventFilter(this); });
    connect(&model, &PaletteViewModel::changed, this, &PalettePanel::contentChanged);
    connect(&AppearanceService::shared(), &AppearanceService::effectiveAppearanceChanged, this, &PalettePanel::appearanceChanged);
    m_content->installEventFilter(this); // its appearance changing
    // A burst of changes (the results of a reset coming in) draws the picture once.
    m_snapshotTimer.setSingleShot(true);
    m_snapshotTimer.setInterval(100);
    connect(&m_snapshotTimer, &QTimer::timeout, this, &PalettePanel::drawTransitionPicture);
    connect(m_content, &PaletteContentView::preferredSizeChanged, this, [this](QSize size) {
        if (m_anchorTopY > 0 && !m_isDismissing) applySize(size);
    });

    m_earlyInputTimer.setSingleShot(true);
    m_earlyInputTimer.setInterval(earlyInputMs);
    connect(&m_earlyInputTimer, &QTimer::timeout, this, &PalettePanel::endEarlyInput);
    m_fadeTimer.setSingleShot(true);
    m_fadeTimer.setInterval(fadeMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &PalettePanel::finishDismiss);
    // Asked again until the panel is active (while a held global shortcut's grab still owns the keyboard).
    m_activationTimer.setInterval(40);
    connect(&m_activationTimer, &QTimer::timeout, this, &PalettePanel::requestFocus);
    resize(PaletteContentView::width, 68 + 2 * animPad);
}

PalettePanel::~PalettePanel() {
    if (m_windowing) m_windowing->takeKeysTypedDuringShortcuts(nullptr);
    if (m_windowing) m_windowing->stopWatchingPresses();
}

// --- geometry -------------------------------------------------------------------------------------------------------

QRect PalettePanel::placedGeometry(QSize size) const {
    return QRect(qRound(m_anchorCenterX - size.width() / 2.0), qRound(m_anchorTopY - animPad), size.width(), size.height());
}

void PalettePanel::applySize(QSize size) {
    const QRect target = placedGeometry(size);
    if (std::abs(target.height() - height()) <= 1 && std::abs(target.width() - width()) <= 1 && target.topLeft() == pos()) return;
    setGeometry(target);
    if (m_quickLook->isVisible()) m_quickLook->placeBeside(frameGeometry()); // never under the grown palette
    if (m_transition.isRunning()) return drawTransitionFrame(); // the motion keeps its own outline
    applyShape();
}

// Asked once per opening (of the window system's watch where it keeps one), not on every frame of the motion.
bool PalettePanel::hasCompositor() const { return m_composited; }

void PalettePanel::contentChanged() {
    m_snapshotStale = true;
    if (!isVisible() && m_prepared) m_snapshotTimer.start();
}

// The colours the content resolved from the appearance follow it, also while the model has nothing new to say.
// Not at once: palette and style changes come while Qt or the appearance service hand them to every widget of a
// list in turn, and the sync rebuilds the rows, which may still be on that list.
void PalettePanel::appearanceChanged() {
    if (!m_content) return; // still being made
    contentChanged();
    if (m_appearanceSyncPending) return;
    m_appearanceSyncPending = true;
    QTimer::singleShot(0, this, &PalettePanel::syncAppearance);
}

void PalettePanel::syncAppearance() {
    if (!std::exchange(m_appearanceSyncPending, false)) return;
    m_content->syncFromModel();
}

// At the size the panel opens at, so that the opening finds it current.
void PalettePanel::drawTransitionPicture() {
    if (isVisible()) return;
    syncAppearance();
    const QSize size = m_content->preferredSize();
    resize(size);
    m_content->setGeometry(QRect(QPoint(0, 0), size));
    m_snapshot = m_content->grab();
    m_snapshotStale = false;
}

void PalettePanel::lookForCompositor() { m_composited = !m_windowing || m_windowing->hasCompositor(); }

void PalettePanel::applyShape() {
    // Without a compositing manager the transparent corners would be black: cut the card's outline out.
    if (hasCompositor()) {
        clearMask();
        return;
    }
    // From the panel's own size: on the first opening the content view is not laid out yet.
    const int pad = PaletteContentView::pad;
    maskToCard(QRectF(rect().adjusted(pad, pad, -pad, -pad)));
}

void PalettePanel::maskToCard(const QRectF& card) { setMask(PaletteCard::shape(card)); }

void PalettePanel::prepare() {
    if (isVisible() || m_prepared) return;
    m_prepared = true;
    winId();
    if (m_windowing) m_windowing->prepareForOpening();
    drawTransitionPicture(); // loads fonts, styles and icons on the way
}

void PalettePanel::showCentered() {
    m_prepared = true; // whatever it needs is loaded now
    syncAppearance(); // opened right after a change: in its colours
    m_snapshotTimer.stop();
    m_previousWindow.reset();
    if (m_windowing) {
        m_windowing->prepareForOpening(); // answers the questions below without waiting on the window system
        const auto active = m_windowing->activeWindow();
        if (active && (!isVisible() || *active != quint64(winId()))) m_previousWindow = active;
        noteLateHandBack(active);
    }
    QScreen* screen = nullptr;
    if (m_previousWindow && m_windowing)
        if (const auto frame = m_windowing->windowFrame(*m_previousWindow)) screen = QGuiApplication::screenAt(frame->center());
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect vf = screen->availableGeometry();
    const bool remember = m_model.config().general.rememberPalettePosition;
    if (remember && m_savedAnchorTopY && m_savedAnchorCenterX && vf.contains(QPoint(int(*m_savedAnchorCenterX), int(*m_savedAnchorTopY)))) {
        m_anchorTopY = *m_savedAnchorTopY;
        m_anchorCenterX = *m_savedAnchorCenterX;
    } else {
        m_anchorTopY = vf.top() + 0.22 * vf.height();
        m_anchorCenterX = vf.center().x() + 0.5;
    }
    ++m_session;
    m_isDismissing = false;
    lookForCompositor();
    m_fadeTimer.stop();
    setWindowOpacity(1.0);
    setGeometry(placedGeometry(m_content->preferredSize()));
    applyShape();
    m_wasActive = false;
    show();
    startTransition(PaletteTransition::Kind::bounceIn);
    raise();
    m_activationAttempts = 0;
    requestFocus();
    m_activationTimer.start();
    if (m_windowing) {
        QPointer<PalettePanel> self = this;
        m_windowing->watchPresses([self](QPoint at) {
            if (!self || !self->isVisible() || self->m_isDismissing) return;
            if (self->m_quickLook->isVisible()) return;
            if (!self->frameGeometry().contains(at)) self->animateDismiss();
        });
    }
    m_content->searchField()->setFocus(Qt::ActiveWindowFocusReason);
    // Until the window manager hands over the focus, keys typed already come to the panel through a grab.
    m_isCapturingEarlyInput = true;
    m_holdsKeyboard = false;
    if (m_windowing) {
        // Typed while the shortcut's key is still down, before any window can have them.
        QPointer<PalettePanel> self = this;
        m_windowing->takeKeysTypedDuringShortcuts([self](const HeldKeyPress& key) {
            if (self) self->handleEarlyKey(key);
        });
    }
    takeKeyboardEarly();
    m_earlyInputTimer.start();
}

void PalettePanel::takeKeyboardEarly() {
    if (m_holdsKeyboard && m_windowing && !m_windowing->holdsKeyboard()) m_holdsKeyboard = false; // refused: ask again
    if (!m_windowing || m_holdsKeyboard || !m_isCapturingEarlyInput || isActiveWindow()) return;
    QPointer<PalettePanel> self = this;
    m_holdsKeyboard = m_windowing->grabKeyboard([self](const HeldKeyPress& key) {
        if (self) self->handleEarlyKey(key);
    }).has_value();
}

void PalettePanel::handleEarlyKey(const HeldKeyPress& key) {
    if (!isVisible() || m_isDismissing) return;
    if (isToggleKey(KeyPress::of(0, key.nativeScanCode, key.keysym, key.modifiers, keyboardMap()))) return animateDismiss();
    if (key.modifiers & (Qt::ControlModifier | Qt::MetaModifier)) return;
    if (!key.text.isEmpty() && key.text.front().unicode() >= 0x20) m_model.handleSearchInput(m_model.searchText() + key.text);
}

// Hidden right after the focus went to another program and shown again at once, the toolkit still has this window
// as its focus window (its own deactivation waits a moment for a focus coming back): the keys that come back then
// change nothing for it, and the window would never count as active. Once the keys do go here, it is told.
void PalettePanel::noteFocusTheToolkitMissed() {
    if (isActiveWindow() || QApplication::activeWindow() || QGuiApplication::focusWindow() != windowHandle()) return;
    if (m_windowing && m_windowing->hasKeyboardFocus(quint64(winId())).value_or(false)) QApplication::setActiveWindow(this);
}

void PalettePanel::requestFocus() {
    takeKeyboardEarly(); // retried while a held global shortcut still owns the keyboard
    noteFocusTheToolkitMissed();
    if (isActiveWindow() || !isVisible() || m_isDismissing || ++m_activationAttempts > 25) {
        m_activationTimer.stop();
        return;
    }
    activateWindow();
    if (m_windowing) m_windowing->activate(quint64(winId()));
}

void PalettePanel::endEarlyInput() {
    m_isCapturingEarlyInput = false;
    m_earlyInputTimer.stop();
    if (m_holdsKeyboard && m_windowing) m_windowing->releaseKeyboard();
    m_holdsKeyboard = false;
}

// --- closing --------------------------------------------------------------------------------------------------------

void PalettePanel::animateDismiss() {
    if (m_isDismissing || !isVisible()) return;
    m_isDismissing = true;
    endEarlyInput();
    if (m_windowing) m_windowing->takeKeysTypedDuringShortcuts(nullptr);
    NotificationCenter::shared().post(Notifications::paletteDidHide);
    m_quickLook->hide();
    returnFocus(); // before delayed window and AI actions run
    if (m_windowing && hasCompositor()) {
        startTransition(PaletteTransition::Kind::dismiss);
        m_fadeTimer.start();
    } else {
        finishDismiss(); // without a compositor nothing can fade: the panel goes at once
    }
}

void PalettePanel::returnFocus() {
    m_lateHandBack.reset();
    if (!m_windowing || !m_previousWindow) return;
    // A busy window manager may still name the window below active, from before the focus came back here.
    const auto active = m_windowing->activeWindow();
    const bool stillOurs = !active || *active == quint64(winId()) || *active == *m_previousWindow;
    if (stillOurs && m_windowing->windowExists(*m_previousWindow)) {
        m_windowing->activate(*m_previousWindow);
        m_lateHandBack = m_previousWindow;
        m_handBackTime.start();
    }
    m_previousWindow.reset();
}

// Opened again right after a closing gave the focus back, the window manager may not have acted on that yet (it
// does not name that window active): the keys went there all the same, and it moves the focus there once more
// later. That window is the one to give the focus back to, and its late move is answered by taking the focus again.
void PalettePanel::noteLateHandBack(std::optional<quint64> active) {
    if (!m_lateHandBack) return;
    if (active == m_lateHandBack || m_handBackTime.elapsed() > lateHandBackMs) {
        m_lateHandBack.reset();
        return;
    }
    if (!m_previousWindow && m_windowing->hasKeyboardFocus(*m_lateHandBack).value_or(false)) m_previousWindow = m_lateHandBack;
}

// Once per opening: the focus went back to the window below late, so it is taken again.
bool PalettePanel::retakeFromLateHandBack() {
    if (!m_lateHandBack || !m_windowing || m_handBackTime.elapsed() > lateHandBackMs) return false;
    if (!m_windowing->hasKeyboardFocus(*m_lateHandBack).value_or(false)) return false;
    m_lateHandBack.reset();
    m_activationAttempts = 0;
    requestFocus();
    m_activationTimer.start();
    return true;
}

void PalettePanel::finishDismiss() {
    endTransition();
    hide();
    setWindowOpacity(1.0);
    m_isDismissing = false;
    if (m_windowing) m_windowing->stopWatchingPresses();
    m_model.reset();
    if (m_snapshotStale) m_snapshotTimer.start();
    Q_EMIT dismissed();
}

void PalettePanel::orderOut() {
    endEarlyInput();
    if (m_windowing) m_windowing->takeKeysTypedDuringShortcuts(nullptr);
    m_fadeTimer.stop();
    endTransition();
    m_quickLook->hide();
    if (m_windowing) m_windowing->stopWatchingPresses();
    hide();
    m_isDismissing = false;
    m_lateHandBack.reset(); // nothing was handed back
    if (m_snapshotStale) m_snapshotTimer.start();
}

// The first answer view of an open panel makes Qt create the panel's window anew: the new one gets the panel's
// properties, shape and focus again.
void PalettePanel::windowRecreated() {
    lookForCompositor();
    applyShape();
    raise();
    m_activationAttempts = 0;
    requestFocus();
    m_activationTimer.start();
}

bool PalettePanel::event(QEvent* e) {
    if (e->type() == QEvent::DynamicPropertyChange) appearanceChanged(); // a forced appearance
    if (e->type() == QEvent::WinIdChange && isVisible() && !m_isDismissing) {
        // The old window's lost focus closes nothing: a look already scheduled is dropped, and none is until the
        // new window is active.
        ++m_session;
        m_wasActive = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_isDismissing) windowRecreated();
        });
    } else if (e->type() == QEvent::WindowActivate) {
        m_wasActive = true;
        m_activationTimer.stop();
        if (m_isCapturingEarlyInput) endEarlyInput(); // the search field has the keys now
        m_content->searchField()->setFocus(Qt::ActiveWindowFocusReason);
    } else if (e->type() == QEvent::WindowDeactivate && m_wasActive && isVisible() && !m_isDismissing &&
               !retakeFromLateHandBack()) {
        // Another window took the focus: close, so that global hot keys never stay suspended. Grabs and their
        // release flicker the focus briefly, so look again a moment later.
        QPointer<PalettePanel> self = this;
        const int session = m_session;
        QTimer::singleShot(focusSettleMs, this, [self, session] {
            if (!self || self->m_session != session) return; // closed and opened again meanwhile
            if (!self->isVisible() || self->m_isDismissing || self->isActiveWindow()) return;
            if (QApplication::activeWindow() == self->m_quickLook) return;
            if (self->m_windowing) {
                const auto active = self->m_windowing->activeWindow();
                if (active && *active == quint64(self->winId())) return;
            }
            if (!self->retakeFromLateHandBack()) self->animateDismiss();
        });
    }
    return QWidget::event(e);
}

// --- keys -----------------------------------------------------------------------------------------------------------

KeyboardMap* PalettePanel::keyboardMap() { return PlatformRegistry::shared().get<KeyboardMap>().get(); }

bool PalettePanel::isToggleKey(const std::optional<KeyPress>& press) const {
    return press && press->keyCode == toggleShortcut.keyCode &&
           press->modifiers.abstractTypes() == toggleShortcut.modifiers.abstractTypes();
}

bool PalettePanel::routeKey(QKeyEvent* event, bool reachedSearchField) {
    const Qt::KeyboardModifiers mods = event->modifiers() & relevant;
    if (isToggleKey(KeyPress::of(event->key(), event->nativeScanCode(), event->nativeVirtualKey(), mods, keyboardMap()))) {
        animateDismiss();
        return true;
    }
    if (m_isCapturingEarlyInput && !reachedSearchField && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        const bool printable = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() < 0xF700 && c.category() != QChar::Other_Control;
        });
        if (printable) {
            m_model.handleSearchInput(m_model.searchText() + text);
            return true;
        }
    }
    if (m_keys->handleKey(event->key(), event->modifiers())) return true;
    if (m_content->handleKey(event->key(), event->modifiers())) return true;
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Period && mods == Qt::ControlModifier)) {
        m_keys->cancelOperation(event->key(), event->modifiers());
        return true;
    }
    return false;
}

bool PalettePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::DynamicPropertyChange: // a forced appearance
        case QEvent::ApplicationPaletteChange:
        case QEvent::LocaleChange: appearanceChanged(); break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && m_content->keyFields().contains(static_cast<QWidget*>(watched))) {
        if (m_isCapturingEarlyInput) endEarlyInput();
        return routeKey(static_cast<QKeyEvent*>(event), true);
    }
    return QWidget::eventFilter(watched, event);
}

void PalettePanel::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the panel itself: the keyboard grab before the focus arrived, or no field focus.
    // Keys the search field left alone come back here from it; those are not sent to it again.
    if (m_forwardingKey) return QWidget::keyPressEvent(event);
    if (routeKey(event, false)) return;
    if (m_content->currentView() != PaletteContentView::View::search) return; // no search field to type into
    m_forwardingKey = true;
    QCoreApplication::sendEvent(m_content->searchField(), event);
    m_forwardingKey = false;
}

// --- dragging -------------------------------------------------------------------------------------------------------

bool PalettePanel::isInDragRegion(QPoint p) const {
    const int w = width(), h = height();
    return p.x() < animPad || p.x() > w - animPad || p.y() < animPad || p.y() > h - animPad || p.y() <= animPad + 90;
}

void PalettePanel::mousePressEvent(QMouseEvent* event) {
    // No window manager gives the panel the focus on a click.
    if (!isActiveWindow() && !m_isDismissing) {
        activateWindow();
        if (m_windowing) m_windowing->activate(quint64(winId()));
    }
    if (event->button() == Qt::LeftButton && isInDragRegion(event->position().toPoint())) {
        m_isManualDragging = true;
        m_dragStartMouse = event->globalPosition().toPoint();
        m_dragStartOrigin = pos();
    }
    QWidget::mousePressEvent(event);
}

void PalettePanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isManualDragging) return QWidget::mouseMoveEvent(event);
    move(m_dragStartOrigin + (event->globalPosition().toPoint() - m_dragStartMouse));
    m_anchorTopY = y() + animPad;
    m_anchorCenterX = x() + width() / 2.0;
}

void PalettePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (m_isManualDragging) {
        m_isManualDragging = false;
        m_anchorTopY = y() + animPad;
        m_anchorCenterX = x() + width() / 2.0;
        if (m_model.config().general.rememberPalettePosition) {
            m_savedAnchorTopY = m_anchorTopY;
            m_savedAnchorCenterX = m_anchorCenterX;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// --- motion ---------------------------------------------------------------------------------------------------------

void PalettePanel::startTransition(PaletteTransition::Kind kind) {
    m_transition.start(kind, m_clock.elapsed() / 1000.0);
    m_overlay->setGeometry(rect());
    if (kind == PaletteTransition::Kind::dismiss) m_snapshotStale = true; // what the open panel shows now
    m_overlay->raise();
    m_overlay->show();
    drawTransitionFrame();
    m_frameTimer.start();
}

void PalettePanel::drawTransitionFrame() {
    // The closing motion keeps its last frame until the panel hides; the opening one hands back to the content.
    const bool keepLastFrame = m_isDismissing;
    if (!m_transition.isRunning()) {
        m_frameTimer.stop();
        if (!keepLastFrame) endTransition();
        return;
    }
    const PaletteTransition::Frame frame = m_transition.frame(m_clock.elapsed() / 1000.0);
    if (!m_transition.isRunning() && !keepLastFrame) return endTransition();
    if (m_overlay->geometry() != rect()) m_overlay->setGeometry(rect());
    // The content is drawn again only when it changed; each frame scales the same picture.
    if (!hasTransitionPicture()) {
        m_snapshot = m_content->grab();
        m_snapshotStale = false;
    }
    if (m_overlay->snapshot().cacheKey() != m_snapshot.cacheKey()) m_overlay->setSnapshot(m_snapshot);
    m_overlay->setFrame(frame);
    // The outline follows the scaled card, so nothing outside it shows as black.
    if (!hasCompositor()) maskToCard(PaletteTransitionOverlay::scaledCard(QRectF(m_content->cardRect()), frame));
}

void PalettePanel::endTransition() {
    m_transition.stop();
    m_frameTimer.stop();
    m_overlay->hide();
    m_overlay->setSnapshot(QPixmap());
    m_overlay->setFrame({});
    applyShape();
}
