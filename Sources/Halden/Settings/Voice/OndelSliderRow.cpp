#include "Halden/Settings/Voice/OndelSliderRow.h"

#include "Halden/Settings/Voice/OndelSettingsTabModel.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QVBoxLayout>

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
    connect(m_slider, &QNSettingsSlider::valueEdited, this, [this] { m_pending.start(); });
    connect(&m_pending, &QTimer::timeout, this, [this] {
        if (m_commit) m_commit(m_slider->value());
    });
}

double OndelSliderRow::value() const { return m_slider->value(); }

void OndelSliderRow::move(double raw) { m_slider->write(raw); }

void OndelSliderRow::hideEvent(QHideEvent* event) {
    m_pending.stop();
    QWidget::hideEvent(event);
}
