/*
 * Rows for the engine and for one permission, each wrapping a settings row whose icon, subtitle
 * and trailing button follow the state handed to present(). Both views keep the last state shown
 * and ignore an equal one, so callers may present on every refresh. Clicks leave as signals; the
 * rows start nothing themselves.
 */
#include "Halden/Settings/Voice/VoicePaneRows.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QVBoxLayout>

namespace VM = VoiceTranscriptionPaneModel;

const QNColorToken& voicePaneColor(VM::Tone tone) {
    switch (tone) {
    case VM::Tone::green: return QNSystemColors::green;
    case VM::Tone::red: return QNSystemColors::red;
    case VM::Tone::orange: return QNSystemColors::orange;
    case VM::Tone::muted: return QNColors::textMuted;
    }
    // Reached only by a value outside the enumerators; a reference must still be returned.
    return QNColors::textMuted;
}

namespace {

QNSettingsRow* placeholderRow(const QString& title, QWidget* parent) {
    // The subtitle label exists from the start so that later states can fill it.
    auto* row = new QNSettingsRow(QStringLiteral("clock"), std::nullopt, title, QString(), nullptr, parent);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    return row;
}

} // namespace

EngineRowView::EngineRowView(QWidget* parent) : QWidget(parent) {
    m_row = placeholderRow(QStringLiteral("Dictation Engine"), this);
}

void EngineRowView::present(const VM::EngineRow& row) {
    // m_hasShown lets the first state through even when it equals the default-built m_shown.
    if (m_hasShown && row == m_shown) return;
    // A change of subtitle or icon alone keeps the present button, so a button under the pointer
    // is not replaced in mid-click.
    const bool buttonChanged = !m_hasShown || row.button != m_shown.button;
    m_hasShown = true;
    m_shown = row;
    m_row->icon()->setSymbol(row.icon, voicePaneColor(row.tone));
    m_row->label()->subtitleLabel()->setText(row.subtitle);
    if (!buttonChanged) return;
    m_button = nullptr;
    if (row.button == VM::EngineButton::none) {
        m_row->setTrailing(nullptr);
        return;
    }
    const bool restart = row.button == VM::EngineButton::restart;
    m_button = new QNSettingsAccentButton(restart ? QStringLiteral("Restart") : QStringLiteral("Start"),
                                          restart ? std::optional<QString>(QStringLiteral("arrow.clockwise")) : std::nullopt);
    // Start and Restart are different kinds of button here, so a change between them builds a new
    // one, connected to its own signal.
    connect(m_button, &QAbstractButton::clicked, this, restart ? &EngineRowView::restartRequested : &EngineRowView::startRequested);
    m_row->setTrailing(m_button);
}

PermissionRowView::PermissionRowView(VM::Permission permission, QWidget* parent) : QWidget(parent), m_permission(permission) {
    // Only the title is taken from this row. Icon, subtitle and button stay placeholders until
    // present() is called.
    m_row = placeholderRow(VM::permissionRow(permission, true).title, this);
}

void PermissionRowView::present(bool granted) { present(VM::permissionRow(m_permission, granted)); }

void PermissionRowView::present(const VM::PermissionRow& row) {
    if (m_hasShown && row == m_shown) return;
    m_hasShown = true;
    m_shown = row;
    m_row->icon()->setSymbol(row.icon, voicePaneColor(row.tone));
    m_row->label()->subtitleLabel()->setText(row.subtitle);
    m_button = nullptr;
    if (!row.button) {
        m_row->setTrailing(nullptr);
        return;
    }
    m_button = new QNSettingsAccentButton(*row.button);
    connect(m_button, &QAbstractButton::clicked, this, &PermissionRowView::requested);
    m_row->setTrailing(m_button);
}
