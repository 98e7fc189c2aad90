/*
 * Builds a settings row with a spinner and a button at its trailing end, then restyles it in place
 * as the connection's state changes. The look and the test indicator are independent: setLook
 * changes only icon and subtitle, setTesting only the spinner's visibility, so a caller updates
 * both when a test ends.
 */
#include "Halden/Settings/Integrations/ConnectionRow.h"

#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"

#include <QHBoxLayout>

namespace {
// The small spinner (16 px) drawn at 0.7 of its size.
constexpr int spinnerSize = 11;
} // namespace

ConnectionRow::ConnectionRow(const ConnectionLook& initial, const QString& buttonLabel, QWidget* parent)
    : ConnectionRow(QStringLiteral("Connection"), initial, buttonLabel, parent) {}

ConnectionRow::ConnectionRow(const QString& title, const ConnectionLook& initial, const QString& buttonLabel, QWidget* parent)
    : QNSettingsRow(initial.icon, initial.color, title, initial.subtitle, nullptr, parent) {
    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_spinner = new QNSpinner(spinnerSize, 1.5, 80);
    // Hidden from the start, so it first appears with setTesting(true).
    m_spinner->setVisible(false);
    m_button = new QNSettingsAccentButton(buttonLabel);
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
    line->addWidget(m_button, 0, Qt::AlignVCenter);
    setTrailing(trailing);
}

void ConnectionRow::setLook(const ConnectionLook& look) {
    icon()->setSymbol(look.icon, look.color);
    label()->subtitleLabel()->setText(look.subtitle);
}

void ConnectionRow::setTesting(bool testing) { m_spinner->setVisible(testing); }

// Read back from the label, so it is the text on show.
QString ConnectionRow::statusText() const { return label()->subtitleLabel()->text(); }
