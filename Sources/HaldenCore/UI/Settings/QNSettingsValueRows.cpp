/*
 * Provides the settings rows that choose, step, slide or show a value, together with the small
 * controls inside them. In the stepper and slider rows, input on the control arrives as a signal;
 * the row limits the new value, stores it, pushes it back to the control through `refresh` and
 * emits `valueEdited` if it changed. The controls do not alter the value themselves, so they
 * follow the row and not the pointer. `setValue` on those rows refreshes without emitting, which
 * lets a caller write a stored value back without a loop.
 */
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace QNStepperLogic {

namespace {
// `std::clamp` is undefined when the lower bound exceeds the upper, so an inverted range leaves
// the value as it is.
qint64 clampTo(qint64 v, qint64 lower, qint64 upper) { return lower <= upper ? std::clamp(v, lower, upper) : v; }
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 r;
    // A sum can only overflow in the direction of `b`, so its sign picks the end to stop at: the
    // maximum less 2, plus 5, gives the maximum instead of wrapping round.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}
} // namespace

// Clamping after the addition makes the last step shorter where needed: 95 plus 10 in 0 to 100
// gives 100.
qint64 increment(qint64 value, qint64 lower, qint64 upper, qint64 step) { return clampTo(saturatingAdd(value, step), lower, upper); }

qint64 decrement(qint64 value, qint64 lower, qint64 upper, qint64 step) {
    // The smallest qint64 has no positive counterpart, so negating it would overflow; the largest
    // value stands in for it.
    return clampTo(saturatingAdd(value, step == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -step),
                   lower, upper);
}

QString readout(qint64 value, const QString& unit) {
    const QString number = QString::number(value);
    // Both arguments are filled in one pass, so a unit that itself contains "%1" is not expanded
    // again. 5 with "min" reads "5 min"; an empty unit leaves no trailing space.
    return unit.isEmpty() ? number : QObject::tr("%1 %2").arg(number, unit);
}

} // namespace QNStepperLogic

namespace QNSliderLogic {

double snapped(double value, double step, double lower, double upper) {
    double v = value;
    // Multiples are counted from zero, not from `lower`: with step 2 and a range from 1, 3.2
    // becomes 4. A zero, negative or non-finite step turns snapping off.
    if (step > 0 && std::isfinite(step)) v = step * std::round(value / step);
    // Clamping comes after snapping so the result stays in range, even off the grid: 10 with step
    // 4 in 0 to 10 snaps to 12 and ends at 10.
    if (lower <= upper) v = std::clamp(v, lower, upper);
    return v;
}

} // namespace QNSliderLogic

QNSettingsPicker::QNSettingsPicker(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                   const std::optional<QString>& subtitle, const QVariant& selection,
                                   const QList<QNOption>& content, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, subtitle, nullptr, parent),
      m_menu(new QNMenuButton(content, selection, QNMenuButton::pickerStyle())) {
    m_menu->setAccessibleName(title);
    setTrailing(m_menu);
    connect(m_menu, &QNMenuButton::selectionEdited, this, &QNSettingsPicker::selectionEdited);
}

QVariant QNSettingsPicker::selection() const { return m_menu->selection(); }
void QNSettingsPicker::setSelection(const QVariant& selection) { m_menu->setSelection(selection); }

QNStepperControl::QNStepperControl(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

// The two flags gate mouse and key input as well as the tint, so the owner must renew them
// whenever its value or limits change.
void QNStepperControl::setCanStep(bool up, bool down) {
    m_canUp = up;
    m_canDown = down;
    update();
}

void QNStepperControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QNPaint::glassChrome(p, r, 5, 0.5, this);
    const QRectF upper(r.left(), r.top(), r.width(), r.height() / 2);
    const QRectF lower(r.left(), r.center().y(), r.width(), r.height() / 2);
    auto tint = [this](bool enabled, bool pressed) {
        QColor c = QNColors::text(this);
        // Disabled wins over pressed, so a half that cannot step does not light up when held.
        if (!enabled) c = QNColors::textDim(this);
        else if (pressed) c = QNColors::accent(this);
        return c;
    };
    SymbolIcons::paint(p, upper.translated(0, 1), QStringLiteral("chevron.up"), 8, tint(m_canUp, m_pressed == 1));
    SymbolIcons::paint(p, lower.translated(0, -1), QStringLiteral("chevron.down"), 8, tint(m_canDown, m_pressed == -1));
}

void QNStepperControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // 1 stands for the upper half, -1 for the lower and 0 for none. At a height of 24, y = 11
    // steps up and y = 12 steps down.
    m_pressed = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
}

void QNStepperControl::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the early return, so a release outside the control leaves no half lit. The
    // half that was pressed decides the direction, even if the pointer is released over the other
    // one.
    const int pressed = std::exchange(m_pressed, 0);
    update();
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (pressed == 1 && m_canUp) Q_EMIT stepUp();
    if (pressed == -1 && m_canDown) Q_EMIT stepDown();
}

void QNStepperControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up && m_canUp) Q_EMIT stepUp();
    else if (event->key() == Qt::Key_Down && m_canDown) Q_EMIT stepDown();
    else QWidget::keyPressEvent(event);
}

QNSettingsStepper::QNSettingsStepper(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                     const std::optional<QString>& subtitle, qint64 value, qint64 lower, qint64 upper,
                                     qint64 step, const QString& unit, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, subtitle, nullptr, parent), m_value(value), m_lower(lower), m_upper(upper),
      m_step(step), m_unit(unit), m_readout(new QNLabel(QString(), QNFonts::monospaced(12), QNColors::textMuted)),
      m_stepper(new QNStepperControl) {
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_readout);
    stack->addWidget(m_stepper);
    m_stepper->setAccessibleName(title);
    setTrailing(trailing);
    connect(m_stepper, &QNStepperControl::stepUp, this, &QNSettingsStepper::stepUp);
    connect(m_stepper, &QNStepperControl::stepDown, this, &QNSettingsStepper::stepDown);
    // Fills the empty readout and sets the flags. The starting value is kept as given, even
    // outside the range, until a step brings it in.
    refresh();
}

void QNSettingsStepper::setValue(qint64 value) {
    m_value = value;
    refresh();
}

void QNSettingsStepper::setUnit(const QString& unit) {
    m_unit = unit;
    refresh();
}

QString QNSettingsStepper::readoutText() const { return QNStepperLogic::readout(m_value, m_unit); }

void QNSettingsStepper::stepUp() { write(QNStepperLogic::increment(m_value, m_lower, m_upper, m_step)); }

void QNSettingsStepper::stepDown() { write(QNStepperLogic::decrement(m_value, m_lower, m_upper, m_step)); }

void QNSettingsStepper::write(qint64 next) {
    // At a limit the clamped result equals the current value, so nothing is emitted.
    if (next == m_value) return;
    // Stored before the signal goes out, so a handler that reads the row sees the new value.
    setValue(next);
    Q_EMIT valueEdited(next);
}

void QNSettingsStepper::refresh() {
    m_readout->setText(readoutText());
    // A value of 12 in 0 to 10 can step down but not up, and a step of 1 takes it to 10, since 11
    // is clamped.
    m_stepper->setCanStep(m_value < m_upper, m_value > m_lower);
}

QNSlider::QNSlider(double lower, double upper, QWidget* parent) : QWidget(parent), m_lower(lower), m_upper(upper) {
    QNAccessibility::install(); // before anything asks for the slider's accessible interface
    setFixedWidth(160);
    setFixedHeight(20);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void QNSlider::setValue(double value) {
    // Stops repeated announcements and repaints when a drag stays on the same value.
    if (value == m_value) return;
    m_value = value;
    update();
    QNAccessibility::announceValue(this, QString::number(value));
}

// Without a positive step, one hundredth of the range is used: 0.5 for 0 to 50.
double QNSlider::step() const { return m_step > 0 ? m_step : (m_upper - m_lower) / 100; }

namespace {
constexpr qreal knobDiameter = 16;
}

// Maps a pointer position to a value, the reverse of `knobX`. The knob's centre travels from 8 to
// width - 8, so at width 160 the span is 144 and x = 80 is halfway: 5 in a range of 0 to 10.
// Positions beyond the ends give the limits, and an empty range or too narrow a widget gives
// `m_lower`.
double QNSlider::valueAt(qreal x) const {
    const qreal span = width() - knobDiameter;
    if (span <= 0 || m_upper <= m_lower) return m_lower;
    const qreal t = std::clamp((x - knobDiameter / 2) / span, 0.0, 1.0);
    return m_lower + t * (m_upper - m_lower);
}

qreal QNSlider::knobX() const {
    const qreal span = width() - knobDiameter;
    // A value outside the range is drawn at the nearer end; an empty range puts the knob at the
    // left and avoids dividing by zero.
    const double t = m_upper > m_lower ? std::clamp((m_value - m_lower) / (m_upper - m_lower), 0.0, 1.0) : 0.0;
    return knobDiameter / 2 + span * t;
}

void QNSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cy = height() / 2.0;
    // Reaches 2 past the knob's centre at both ends of its travel: from 6 to 154 at width 160.
    const QRectF track(knobDiameter / 2 - 2, cy - 2, width() - knobDiameter + 4, 4);
    QNPaint::fill(p, QNPaint::capsule(track), QNColors::selectedGlass(this));
    const qreal kx = knobX();
    // The accent part ends under the knob's centre, so the knob, painted later, hides its rounded
    // end.
    QNPaint::fill(p, QNPaint::capsule(QRectF(track.left(), track.top(), kx - track.left(), track.height())), QNColors::accent(this));
    const QRectF knob(kx - knobDiameter / 2, cy - knobDiameter / 2, knobDiameter, knobDiameter);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.2f));
    p.drawEllipse(knob.translated(0, 0.7));
    p.setBrush(Qt::white);
    p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

void QNSlider::mousePressEvent(QMouseEvent* event) {
    // Asks for a value but does not set it; the knob jumps there once the listener calls
    // `setValue`.
    if (event->button() == Qt::LeftButton) Q_EMIT moved(valueAt(event->position().x()));
}

void QNSlider::mouseMoveEvent(QMouseEvent* event) {
    // Move events carry no single button, so the held ones are tested.
    if (event->buttons() & Qt::LeftButton) Q_EMIT moved(valueAt(event->position().x()));
}

void QNSlider::keyPressEvent(QKeyEvent* event) {
    // Whole steps: a nudge smaller than the row's step would snap back to where it was.
    const double target = [&]() -> double {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up: return m_value + step();
        case Qt::Key_Left:
        case Qt::Key_Down: return m_value - step();
        case Qt::Key_PageUp: return m_value + 10 * step();
        case Qt::Key_PageDown: return m_value - 10 * step();
        case Qt::Key_Home: return m_lower;
        case Qt::Key_End: return m_upper;
        // NaN marks a key the slider does not handle, since any ordinary number could be a valid
        // target.
        default: return std::nan("");
        }
    }();
    if (std::isnan(target) || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QWidget::keyPressEvent(event);
    // Paging moves ten steps and stops at the limit: 95 with step 1 asks for 105 and gets 100.
    Q_EMIT moved(m_lower <= m_upper ? std::clamp(target, m_lower, m_upper) : target);
}

QNSettingsSlider::QNSettingsSlider(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                   const std::optional<QString>& subtitle, double value, double lower, double upper,
                                   double step, std::function<QString(double)> format, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, subtitle, nullptr, parent), m_value(value), m_step(step),
      m_format(std::move(format)), m_slider(new QNSlider(lower, upper)),
      m_readout(new QNLabel(QString(), QNFonts::monospaced(12), QNColors::textMuted)) {
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(m_slider);
    // A fixed width keeps the slider from shifting as the readout gains or loses digits.
    m_readout->setFixedWidth(64);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stack->addWidget(m_readout);
    m_slider->setAccessibleName(title);
    // The slider gets the same step the row snaps to, so one arrow key moves one notch.
    m_slider->setStep(step);
    setTrailing(trailing);
    connect(m_slider, &QNSlider::moved, this, &QNSettingsSlider::write);
    refresh();
}

void QNSettingsSlider::setValue(double value) {
    m_value = value;
    refresh();
}

// Without a formatter, `QString::number` shows up to six significant digits, which hides rounding
// noise such as 0.30000000000000004.
QString QNSettingsSlider::readoutText() const { return m_format ? m_format(m_value) : QString::number(m_value); }

void QNSettingsSlider::write(double raw) {
    const double next = QNSliderLogic::snapped(raw, m_step, m_slider->lower(), m_slider->upper());
    // Compared before `setValue` overwrites the old value. With step 5, a drag from 48 to 52 keeps
    // snapping to 50 and emits once at most.
    const bool changed = next != m_value;
    setValue(next);
    if (changed) Q_EMIT valueEdited(next);
}

void QNSettingsSlider::refresh() {
    const QString text = readoutText();
    m_readout->setText(text);
    // The text is set before the value, because `QNSlider::setValue` announces the change and the
    // text should be current by then.
    m_slider->setValueText(text);
    m_slider->setAccessibleDescription(text);
    m_slider->setValue(m_value);
}

namespace {
class StatusDot : public QWidget {
public:
    // Runs while the row is still being constructed, so it just stores the pointer. The dot ends
    // up inside the row's trailing widget, so the row outlives it.
    explicit StatusDot(const QNSettingsStatusRow* row) : m_row(row) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_row->dotColor());
        p.drawEllipse(QRectF(rect()));
    }

private:
    const QNSettingsStatusRow* m_row;
};
} // namespace

QNSettingsStatusRow::QNSettingsStatusRow(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                         bool isActive, const QString& activeText, const QString& inactiveText,
                                         QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, std::nullopt, nullptr, parent), m_isActive(isActive),
      m_activeText(activeText), m_inactiveText(inactiveText), m_dot(new StatusDot(this)),
      m_text(new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted)) {
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(m_dot);
    stack->addWidget(m_text);
    setTrailing(trailing);
    // Runs last because it fills the label, which was created empty, and needs both the label and
    // the dot.
    setActive(isActive);
}

void QNSettingsStatusRow::setActive(bool active) {
    m_isActive = active;
    m_text->setText(shownText());
    // The dot asks the row for its colour on each paint, so a repaint is enough to show the new
    // state.
    m_dot->update();
}

QString QNSettingsStatusRow::shownText() const { return m_isActive ? m_activeText : m_inactiveText; }

QColor QNSettingsStatusRow::dotColor() const { return (m_isActive ? QNSystemColors::green : QNSystemColors::red)(this); }
