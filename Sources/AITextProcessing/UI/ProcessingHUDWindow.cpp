/*
 * Shows the progress of an AI action as a pill drawn inside a larger, see-through window of fixed
 * size. The state object is the single source: each change signal leads to a refresh, which
 * measures the title, moves the fill and the content onto the pill and updates tint, progress,
 * masks and opacity. The window keeps a reference to that state, so the state must outlive it. The
 * installer at the end creates this window and the error panel once and registers them as
 * presenters.
 */
#include "AITextProcessing/UI/ProcessingHUDWindow.h"

#include "AITextProcessing/UI/AIErrorPanelWindow.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Progress/QNProgressFill.h"

#include "Platform/PlatformRegistry.h"

#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr int windowWidth = 460, windowHeight = 100;
// The outer value is the least margin left between the pill and each side of the window.
constexpr int paddingH = 16, paddingV = 11, iconWidth = 16, spacing = 8, outer = 24;

QFont titleFont() {
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    return f;
}

QNColorToken tint(ProcessingHUDState::Phase phase) {
    switch (phase) {
    case ProcessingHUDState::Phase::working: return QNColors::accent;
    case ProcessingHUDState::Phase::done: return QNSystemColors::green;
    case ProcessingHUDState::Phase::failed: return QNSystemColors::red;
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a phase is added.
    return QNColors::accent;
}

QString symbol(ProcessingHUDState::Phase phase) {
    switch (phase) {
    case ProcessingHUDState::Phase::working: return QStringLiteral("sparkle");
    case ProcessingHUDState::Phase::done: return QStringLiteral("checkmark");
    case ProcessingHUDState::Phase::failed: return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

// Icon and title, drawn above the fill.
class HUDContent : public QWidget {
public:
    // Holds the state by reference, so each repaint shows the current phase without being told
    // about it.
    HUDContent(const ProcessingHUDState& state, ProcessingHUDWindow* window)
        : QWidget(window), m_state(state), m_window(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect inner = rect().adjusted(paddingH, 0, -paddingH, 0);
        SymbolIcons::paint(p, QRectF(inner.left(), 0, iconWidth, height()), symbol(m_state.phase()), 12,
                           tint(m_state.phase())(this));
        p.setFont(titleFont());
        p.setPen(QNColors::text(this));
        // This width equals the room that the title was shortened to, so the two calculations must
        // change together.
        const QRect textRect(inner.left() + iconWidth + spacing, 0, inner.width() - iconWidth - spacing, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_window->shownTitle());
    }

private:
    const ProcessingHUDState& m_state;
    const ProcessingHUDWindow* m_window;
};

// The room the title takes: its advance rounded up, so a short status is never cut.
int titleWidth(const QString& title) {
    return int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(title)));
}

} // namespace

// Qt stacks later siblings on top, so the content has to be created after the fill for the icon
// and title to stay readable.
ProcessingHUDWindow::ProcessingHUDWindow(const ProcessingHUDState& state)
    : QWidget(nullptr), m_state(state), m_fill(new QNProgressFill(0, QNColors::accent, this)),
      m_content(new HUDContent(state, this)) {
    // Input passes through to whatever lies beneath, and the keyboard stays with the user's
    // application.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quorlin AI progress"));
    setFixedSize(windowWidth, windowHeight);
    setFeedbackPrivate(this, true);
    connect(&m_state, &ProcessingHUDState::changed, this, &ProcessingHUDWindow::refresh);
}

QPoint ProcessingHUDWindow::placement(const QRect& screen) {
    // Places the whole window, not the pill. On a 1920 x 1080 screen at the origin this gives x =
    // 730 and y = 490 - 100 = 390.
    return {screen.x() + (screen.width() - windowWidth) / 2, screen.y() + (screen.height() - windowHeight) / 2 - 100};
}

QRect ProcessingHUDWindow::pillRect() const {
    const QFontMetrics fm(titleFont());
    // Comes to 460 - 48 - 32 - 16 - 8 = 356. A 100 px title gives a pill 156 wide starting at x =
    // 152, while a title over 356 is capped there and later elided.
    const int maxText = windowWidth - 2 * outer - 2 * paddingH - iconWidth - spacing;
    const int text = std::min(titleWidth(m_state.title()), maxText);
    const int w = 2 * paddingH + iconWidth + spacing + text;
    const int h = 2 * paddingV + std::max(fm.height(), 16);
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

QString ProcessingHUDWindow::shownTitle() const {
    // Reverses the sum in pillRect to get the text width back, so a title below the cap fits whole
    // and a longer one ends in an ellipsis.
    const int room = pillRect().width() - 2 * paddingH - iconWidth - spacing;
    return QFontMetrics(titleFont()).elidedText(m_state.title(), Qt::ElideRight, room);
}

// The argument is ignored, as the window already follows the state given at construction. It opens
// on the screen under the pointer, or on the primary one when the pointer is on none.
void ProcessingHUDWindow::present(const ProcessingHUDState&) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    move(placement(screen ? screen->geometry() : QRect()));
    // Brings pill, masks and opacity up to date before showing, so an earlier status does not
    // flash up.
    refresh();
    QWidget::show();
    raise();
}

void ProcessingHUDWindow::refresh() {
    const QRect pill = pillRect();
    m_fill->setGeometry(pill);
    m_content->setGeometry(pill);
    m_content->update();
    m_fill->setTint(tint(m_state.phase()));
    // Only the working phase uses the reported progress. Done fills the pill whatever was last
    // reported, and failed empties it.
    const double shown = m_state.phase() == ProcessingHUDState::Phase::working ? m_state.progress()
                         : m_state.phase() == ProcessingHUDState::Phase::done ? 1.0
                                                                              : 0.0;
    m_fill->setProgress(shown);
    // The fill's mask starts at 0,0 because it is in the fill's own coordinates, whereas the
    // window's mask below uses the pill's place in the window.
    m_fill->setMask(QNPaint::shapeMask(QNPaint::capsule(QRectF(0, 0, pill.width(), pill.height())), pill.size()));
    // Shaped to the pill, for desktops without a compositor.
    setMask(QNPaint::shapeMask(QNPaint::capsule(QRectF(pill)), size()));
    // A state that is not presented makes the window fully transparent; it is not hidden here.
    setWindowOpacity(m_state.isPresented() ? 1.0 : 0.0);
    update();
}

void ProcessingHUDWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect pill = pillRect();
    QNPaint::opaqueUnderShape(p, this, QNColors::bg(this));
    QNPaint::hudBackground(p, QRectF(pill), this);
}

void installAITextProcessingWindows() {
    static ProcessingHUDWindow* hud = nullptr;
    static AIErrorPanelWindow* errorPanel = nullptr;
    // Later calls do nothing, so the presenters are set once. Both windows have no parent and are
    // never deleted here, which keeps the registered pointers valid.
    if (hud) return;
    hud = new ProcessingHUDWindow(ProcessingHUD::shared().state());
    ProcessingHUD::shared().setPresenter(hud);
    errorPanel = new AIErrorPanelWindow();
    AIErrorPanel::shared().setPresenter(errorPanel);
    // The taps are looked up at this moment, so the platform services must be registered before
    // this function is called.
    AIErrorPanel::shared().setKeyEventTaps(PlatformRegistry::shared().get<KeyEventTaps>());
}
