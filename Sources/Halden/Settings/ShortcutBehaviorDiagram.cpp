/*
 * Draws a key cap beside a tape on which a scripted series of key presses and recordings scrolls
 * left. A script gives the times, ShortcutTapeFrame::at turns script and moment into rectangles,
 * and paintFrame paints them, so a picture depends on the time passed in and not on earlier
 * frames. In a playback an elapsed timer supplies that time, one timer asks for repaints and
 * another ends the run. At rest the time is playbackMs, so the last moving frame and the resting
 * one are the same.
 */
#include "Halden/Settings/ShortcutBehaviorDiagram.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double tapeWidth = 128;
constexpr double tapeHeight = 25;
constexpr double spacing = 10;
constexpr double capHeight = 27;
constexpr double capFrame = 30;
constexpr double cursorInset = 5;
constexpr double fadeWidth = 18;
constexpr double minPressWidth = 7;

QFont capFont() { return QNFonts::system(12, QFont::Medium); }

// An end left of the start gives width 0, not a negative rectangle.
QRectF span(double x0, double x1, double y, double h) { return QRectF(x0, y, std::max(0.0, x1 - x0), h); }

} // namespace

// Each script ends before playbackMs, so the final frame shows it whole with the key up. In
// hybrid, holding from 100 to 1100 records just that long, while the tap from 1400 to 1550 starts
// a recording that runs on without the key until the press at 2600.
ShortcutBehaviorScript ShortcutBehaviorScript::forMode(TranscriptionShortcutMode mode) {
    switch (mode) {
    case TranscriptionShortcutMode::toggle: return {{{300, 440}, {2500, 2640}}, {{300, 440, 2500}}};
    case TranscriptionShortcutMode::pushToTalk: return {{{300, 2500}}, {{300, std::nullopt, 2500}}};
    case TranscriptionShortcutMode::hybrid:
        return {{{100, 1100}, {1400, 1550}, {2600, 2720}}, {{100, std::nullopt, 1100}, {1400, 1550, 2600}}};
    }
    return {};
}

bool ShortcutBehaviorScript::isKeyDown(double t) const {
    for (const auto& [a, b] : presses)
        if (t >= a && t <= b) return true;
    return false;
}

// Time t sits at the cursor and older moments lie to its left. For a width of 128, now is 123 and
// the scale 0.041 per ms, so at t = 2900 a press that began at 100 starts at x = 8.2. As
// playbackMs is below historyMs, the start of the script is still on the tape at the end.
ShortcutTapeFrame ShortcutTapeFrame::at(const ShortcutBehaviorScript& script, double t, QSizeF size) {
    const double w = size.width(), h = size.height();
    const double now = w - cursorInset;
    const double scale = now / historyMs;
    auto x = [&](double time) { return now - scale * (t - time); };
    ShortcutTapeFrame frame;
    for (const auto& [a, b] : script.presses) {
        if (t < a) continue;
        const double x0 = x(a);
        // Short taps are widened to stay visible: 2600 to 2720 covers only 4.92, so it is drawn 7
        // wide. The outer limit stops a key that is still down, or a widened tap, at the cursor.
        const double right = std::min(now, std::max(x(b), x0 + minPressWidth));
        frame.presses << span(x0, right, 4, 6);
    }
    for (const auto& r : script.recordings) {
        if (t < r.start) continue;
        const double xs = x(r.start), xe = x(std::min<double>(t, r.end));
        // Without handsFreeFrom the held part runs to the end. With 300, 440 and 2500, at t = 400
        // both ends are 400 and there is no hands-free part; at t = 1000 it covers 440 to 1000.
        const double xh = x(std::min<double>(t, r.handsFreeFrom.value_or(r.end)));
        Recording rec{span(xs, xe, 15, 6), span(xs, xh, 15, 6), std::nullopt};
        if (xe > xh) rec.handsFree = span(xh, xe, 15, 6);
        frame.recordings << rec;
    }
    // 1.5 wide and centred on now, which is 5 from the right edge.
    frame.cursor = QRectF(w - 5.75, 0, 1.5, h);
    return frame;
}

ShortcutBehaviorDiagram::ShortcutBehaviorDiagram(TranscriptionShortcutMode mode, bool isSelected,
                                                 const std::optional<QString>& keyLabel, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_script(ShortcutBehaviorScript::forMode(mode)), m_selected(isSelected),
      m_keyLabel(keyLabel) {
    m_frameTimer.setInterval(16); // display rate
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        update();
        // Also stops if reduced motion is switched on midway, as currentTime then jumps to the
        // end.
        if (!isPlaying() || currentTime() >= playbackMs) m_frameTimer.stop();
    });
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(playbackMs);
    connect(&m_resetTimer, &QTimer::timeout, this, [this] {
        // Returns the diagram to rest, which allows the next replay.
        m_playStart.invalidate();
        update();
    });
    connect(&AppearanceService::shared(), &AppearanceService::reduceMotionChanged, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShortcutBehaviorDiagram::setSelected(bool selected) {
    // Only the change to selected starts a playback; being set as selected again does not.
    const bool became = selected && !m_selected;
    m_selected = selected;
    if (became) replay();
}

void ShortcutBehaviorDiagram::setHovered(bool hovered) {
    if (hovered) replay();
}

void ShortcutBehaviorDiagram::setKeyLabel(const std::optional<QString>& label) {
    m_keyLabel = label;
    // The cap's width follows the label, and with a fixed size policy the layout must ask for the
    // new size hint.
    updateGeometry();
    update();
}

void ShortcutBehaviorDiagram::setReduceMotion(std::optional<bool> reduce) {
    m_reduceMotion = reduce;
    update();
}

bool ShortcutBehaviorDiagram::reduceMotion() const {
    return m_reduceMotion.value_or(AppearanceService::shared().reduceMotion());
}

// All triggers come through here, so showing the diagram under the pointer still starts just one
// playback.
void ShortcutBehaviorDiagram::replay() {
    if (reduceMotion() || isPlaying()) return;
    m_playStart.start();
    m_resetTimer.start();
    m_frameTimer.start();
    update();
}

double ShortcutBehaviorDiagram::currentTime() const {
    if (!isPlaying() || reduceMotion()) return playbackMs;
    return std::min<double>(double(m_playStart.elapsed()), playbackMs);
}

void ShortcutBehaviorDiagram::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    replay();
}

void ShortcutBehaviorDiagram::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

// The width is the label or the 11 wide icon plus 16, but at least 36: the icon gives 27 and so
// 36, a label 30 wide gives 46.
double ShortcutBehaviorDiagram::keycapWidth() const {
    const double legend = m_keyLabel ? QFontMetricsF(capFont()).horizontalAdvance(*m_keyLabel) : 11;
    return std::max(36.0, legend + 16);
}

QSize ShortcutBehaviorDiagram::sizeHint() const {
    return {int(std::ceil(keycapWidth() + spacing + tapeWidth)) + 2, int(capFrame) + 4};
}

void ShortcutBehaviorDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFrame(p, currentTime());
}

void ShortcutBehaviorDiagram::paintFrame(QPainter& p, double t) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = m_script.isKeyDown(t);
    const double capW = keycapWidth();
    const double top = (height() - capFrame) / 2.0;

    // Base and its shadow, at the bottom of the 30 pt frame.
    const QRectF base(0, top + capFrame - capHeight, capW, capHeight);
    QNPaint::softShadow(p, base, 6, down ? 1 : 3, QPointF(0, down ? 0.5 : 1.5), QColor(0, 0, 0, down ? 31 : 64));
    QNPaint::fill(p, QNPaint::roundedRect(base, 6), QNColors::glassBorder(this));
    // The cap, 2 pt lower while pressed.
    const QRectF cap(0, top + (down ? 2 : 0), capW, capHeight);
    const QPainterPath capShape = QNPaint::roundedRect(cap, 6);
    QNPaint::fill(p, capShape, QNColors::surfaceHover(this));
    QLinearGradient sheen(cap.topLeft(), cap.bottomLeft());
    sheen.setColorAt(0, QNColors::glassHighlight(this));
    sheen.setColorAt(1, Qt::transparent);
    p.fillPath(capShape, sheen);
    if (down) QNPaint::fill(p, capShape, QNColors::glass(this));
    QNPaint::strokeInside(p, cap, 6, QNColors::glassBorder(this), 1);
    if (m_keyLabel) {
        p.setFont(capFont());
        p.setPen(QNColors::text(this));
        p.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, *m_keyLabel);
    } else {
        SymbolIcons::paint(p, cap, QStringLiteral("keyboard"), 11, QNColors::textMuted(this));
    }

    // The tape, vertically centred beside the cap.
    const QSizeF size(tapeWidth, tapeHeight);
    // The tape gets an image of its own because the fade at the end multiplies the alpha of
    // everything beneath it, which would also wipe out what the widget has already painted. Sized
    // by the device pixel ratio, it stays sharp on scaled screens.
    QImage tape(QSize(int(tapeWidth), int(tapeHeight)) * p.device()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    tape.setDevicePixelRatio(p.device()->devicePixelRatioF());
    tape.fill(Qt::transparent);
    {
        QPainter tp(&tape);
        tp.setRenderHint(QPainter::Antialiasing);
        const ShortcutTapeFrame frame = ShortcutTapeFrame::at(m_script, t, size);
        for (double y : {4.0, 15.0})
            QNPaint::fill(tp, QNPaint::roundedRect(QRectF(0, y, tapeWidth, 6), 3), QNColors::glassBorder(this));
        for (const QRectF& r : frame.presses) QNPaint::fill(tp, QNPaint::roundedRect(r, 3), QNColors::textMuted(this));
        const QColor accent = QNColors::accent(this);
        for (const auto& rec : frame.recordings) {
            tp.save();
            // The clip rounds the bar as a whole, so the held and hands-free parts can be plain
            // rectangles that meet in a straight edge.
            tp.setClipPath(QNPaint::roundedRect(rec.clip, 3));
            tp.fillRect(QRectF(rec.held.left(), 15, rec.held.width(), 6), accent);
            if (rec.handsFree) {
                QColor light = accent;
                light.setAlphaF(0.35f);
                tp.fillRect(*rec.handsFree, light);
                QPainterPath hatch;
                const double xh = rec.handsFree->left(), xe = rec.handsFree->right();
                // Slanted strokes, 4 apart, each rising 6 to the right. Starting 6 early fills the
                // left corner; what falls on the held part has the same colour and does not show.
                for (double c = xh - 6; c < xe; c += 4) {
                    hatch.moveTo(c, 21);
                    hatch.lineTo(c + 6, 15);
                }
                tp.setPen(QPen(accent, 1.5));
                tp.drawPath(hatch);
            }
            tp.restore();
        }
        tp.fillRect(frame.cursor, QNColors::textDim(this));
        // The oldest 18 pt fade out.
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, tapeWidth, 0);
        fade.setColorAt(0, Qt::transparent);
        // The stop is 18 / 128, about 0.14; from there on the tape keeps its full opacity.
        fade.setColorAt(fadeWidth / tapeWidth, Qt::black);
        fade.setColorAt(1, Qt::black);
        tp.fillRect(QRectF(QPointF(0, 0), size), fade);
    }
    p.drawImage(QPointF(capW + spacing, (height() - tapeHeight) / 2.0), tape);
    p.restore();
}
