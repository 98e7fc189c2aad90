#pragma once

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <functional>
#include <optional>

// Arithmetic of the stepper row.
namespace QNStepperLogic {
// value ± step kept within [lower, upper] (no overflow).
qint64 increment(qint64 value, qint64 lower, qint64 upper, qint64 step);
qint64 decrement(qint64 value, qint64 lower, qint64 upper, qint64 step);
// "42", or "250 ms" with a unit.
QString readout(qint64 value, const QString& unit);
} // namespace QNStepperLogic

// Arithmetic of the slider row.
namespace QNSliderLogic {
// The nearest multiple of `step` counted from zero (halves away from zero), then clamped into [lower, upper].
// A step that is not positive leaves the value unsnapped.
double snapped(double value, double step, double lower, double upper);
} // namespace QNSliderLogic

// A row with a pop-up menu of options at its trailing edge.
class QNSettingsPicker : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsPicker(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                     const std::optional<QString>& subtitle, const QVariant& selection, const QList<QNOption>& content,
                     QWidget* parent = nullptr);

    QNMenuButton* menuButton() const { return m_menu; }
    QVariant selection() const;
    void setSelection(const QVariant& selection);

Q_SIGNALS:
    void selectionEdited(const QVariant& selection);

private:
    QNMenuButton* m_menu;
};

// Small up and down arrows; a press on the upper half steps up, on the lower half down.
class QNStepperControl : public QWidget {
    Q_OBJECT
public:
    explicit QNStepperControl(QWidget* parent = nullptr);
    void setCanStep(bool up, bool down);
    QSize sizeHint() const override { return {15, 22}; }

Q_SIGNALS:
    void stepUp();
    void stepDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_canUp = true;
    bool m_canDown = true;
    int m_pressed = 0; // 1 up, -1 down
};

// A row with an integer read-out (12 pt monospaced, muted) and a stepper.
class QNSettingsStepper : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsStepper(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                      const std::optional<QString>& subtitle, qint64 value, qint64 lower, qint64 upper, qint64 step,
                      const QString& unit, QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);
    // The word after the number ("day" or "days"), when it follows the value.
    void setUnit(const QString& unit);
    QString readoutText() const;
    QNStepperControl* stepper() const { return m_stepper; }
    // Acts as a press of the up or down arrow.
    void stepUp();
    void stepDown();

Q_SIGNALS:
    void valueEdited(qint64 value);

private:
    // Stores and emits a stepped value; an unchanged one does nothing.
    void write(qint64 next);
    void refresh();

    qint64 m_value;
    qint64 m_lower;
    qint64 m_upper;
    qint64 m_step;
    QString m_unit;
    QNLabel* m_readout;
    QNStepperControl* m_stepper;
};

// A continuous horizontal slider tinted `QNColors::accent`; it reports raw positions as `moved`. The keys move it
// by a step (Left, Down, Right, Up), by ten steps (Page Down, Page Up) or to an end (Home, End); a screen reader
// reads it as a slider with its value and may set one.
class QNSlider : public QWidget {
    Q_OBJECT
public:
    QNSlider(double lower, double upper, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    // What a key press moves it by; without a step of its own, a hundredth of the range.
    double step() const;
    void setStep(double step) { m_step = step; }
    // The value as a person reads it ("1.5 s"); the number when not set.
    QString valueText() const { return m_valueText.isEmpty() ? QString::number(m_value) : m_valueText; }
    void setValueText(const QString& text) { m_valueText = text; }
    // The value at horizontal position `x` in the widget.
    double valueAt(qreal x) const;

    QSize sizeHint() const override { return {160, 20}; }

Q_SIGNALS:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal knobX() const;

    double m_lower;
    double m_upper;
    double m_value = 0;
    double m_step = 0;
    QString m_valueText;
};

// A row with a 160 pt slider and a 64 pt read-out of `format(value)`. Written values snap to `step` and stay
// within the range.
class QNSettingsSlider : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsSlider(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                     const std::optional<QString>& subtitle, double value, double lower, double upper, double step,
                     std::function<QString(double)> format, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QString readoutText() const;
    QNSlider* slider() const { return m_slider; }
    // What dragging the slider to `raw` does: snap, store and emit.
    void write(double raw);

Q_SIGNALS:
    void valueEdited(double value);

private:
    void refresh();

    double m_value;
    double m_step;
    std::function<QString(double)> m_format;
    QNSlider* m_slider;
    QNLabel* m_readout;
};

// A read-only state: a green or red 8 pt dot and a 12 pt muted text.
class QNSettingsStatusRow : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsStatusRow(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title, bool isActive,
                        const QString& activeText, const QString& inactiveText, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    QString shownText() const;
    QColor dotColor() const;

private:
    bool m_isActive;
    QString m_activeText;
    QString m_inactiveText;
    QWidget* m_dot;
    QNLabel* m_text;
};
