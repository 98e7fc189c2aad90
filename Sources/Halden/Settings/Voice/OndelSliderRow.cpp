/*
 * A slider row that sends its value only once the user has paused. Each edit restarts a
 * single-shot timer, and its timeout rounds the slider's value and passes it to the callback.
 * `reset` and hiding the row stop the timer, so a change still waiting then is never sent.
 */
#include "Halden/Settings/Voice/OndelSliderRow.h"

#include "Halden/Settings/Voice/OndelSettingsTabModel.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QVBoxLayout>

#include <cmath>

OndelSliderRow::OndelSliderRow(const std::optional<QString>& icon, const QString& title, const std::optional<QString>& subtitle,
                               double lower, double upper, double value, std::function<void(double)> commit, QWidget* parent)
    : QWidget(parent), m_commit(std::move(commit)) {
    m_slider = new QNSettingsSlider(icon.value_or(QString()), std::nullopt, title, subtitle, value, lower, upper, 0.05,
                                    OndelSettingsTabModel::percent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    m_pending.setSingleShot(true);
    m_pending.setInterval(commitDelayMs);
    m_pending.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    // Starting a running timer begins its delay anew, so a drag across many steps ends in one
    // commit.
    connect(m_slider, &QNSettingsSlider::valueEdited, this, [this] { m_pending.start(); });
    connect(&m_pending, &QTimer::timeout, this, [this] {
        // Steps of 0.05 add up to values such as 0.7000000000000001; the engine gets the step's own value.
        if (m_commit) m_commit(std::round(m_slider->value() * 100) / 100);
    });
}

double OndelSliderRow::value() const { return m_slider->value(); }

void OndelSliderRow::move(double raw) { m_slider->write(raw); }

void OndelSliderRow::reset(double value) {
    // Otherwise the waiting timeout would read the slider after the reset and send the engine its
    // own value back.
    m_pending.stop();
    if (m_slider->value() != value) m_slider->setValue(value);
}

void OndelSliderRow::hideEvent(QHideEvent* event) {
    m_pending.stop();
    QWidget::hideEvent(event);
}
