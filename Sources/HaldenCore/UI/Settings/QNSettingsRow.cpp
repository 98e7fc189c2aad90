/*
 * Lays out one settings line as an optional glyph, a label that absorbs the free width, and a
 * single replaceable control at the trailing end. A row type with a control of its own, such as
 * the toggle here, passes null to the base constructor and calls `setTrailing` from its own body,
 * which also hands the title and subtitle to that control as accessibility text. Glyph and divider
 * colours are looked up at paint time, not stored as fixed colours.
 */
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

QNRowIcon::QNRowIcon(const QString& name, std::optional<QNColorToken> color, QWidget* parent)
    : QWidget(parent), m_name(name), m_color(color) {
    setFixedWidth(int(QNLayout::rowIconColumn));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Clicks on the glyph fall through to the widget below it, so a clickable parent still gets
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor QNRowIcon::resolvedColor() const { return (m_color ? *m_color : QNColors::textMuted)(this); }

void QNRowIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    SymbolIcons::paint(p, QRectF(rect()), m_name, 15, resolvedColor());
}

QNRowLabel::QNRowLabel(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent), m_title(new QNLabel(title, QNFonts::system(13), QNColors::text, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    // The test is for presence, not content: an empty string still makes a label.
    if (subtitle) {
        m_subtitle = new QNLabel(*subtitle, QNFonts::system(11), QNColors::textMuted, this);
        m_subtitle->setWordWrap(true);
        layout->addWidget(m_subtitle);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QNSettingsRow::QNSettingsRow(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                             const std::optional<QString>& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_label(new QNRowLabel(title, subtitle, this)) {
    m_layout->setContentsMargins(int(QNLayout::rowH), int(QNLayout::rowV), int(QNLayout::rowH), int(QNLayout::rowV));
    m_layout->setSpacing(12);
    if (!icon.isEmpty()) {
        m_icon = new QNRowIcon(icon, iconColor, this);
        m_layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_layout->addWidget(m_label, 1, Qt::AlignVCenter);
    // The flexible space (at least 4) with the row's spacing on both of its sides.
    m_layout->addSpacing(4 + m_layout->spacing());
    setMinimumHeight(int(QNLayout::rowMinHeight));
    // Comes last so that the control lands after the gap, and so that the label whose texts
    // `setTrailing` reads already exists.
    setTrailing(trailing);
}

void QNSettingsRow::setTrailing(QWidget* trailing) {
    // The old control may be the sender of the signal being handled, so its deletion waits for the
    // event loop. The new widget must be a different one.
    if (m_trailing) m_trailing->deleteLater();
    m_trailing = trailing;
    if (!trailing) return;
    m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
    // The row's controls are read by its title, described by its subtitle, unless they have names of their own.
    const QNLabel* subtitle = m_label->subtitleLabel();
    QNAccessibility::nameControls(trailing, m_label->titleLabel()->text(), subtitle ? subtitle->text() : QString());
}

QNSettingsToggle::QNSettingsToggle(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                   const std::optional<QString>& subtitle, bool isOn, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, subtitle, nullptr, parent), m_switch(new QNSwitch) {
    m_switch->setChecked(isOn);
    m_switch->setAccessibleName(title);
    setTrailing(m_switch);
    // `clicked` reports a user action and not `setChecked`, so `setOn` moves the switch without
    // emitting `isOnEdited`.
    connect(m_switch, &QNSwitch::clicked, this, [this](bool checked) { Q_EMIT isOnEdited(checked); });
}

bool QNSettingsToggle::isOn() const { return m_switch->isChecked(); }
void QNSettingsToggle::setOn(bool on) { m_switch->setChecked(on); }

QNSettingsRowDivider::QNSettingsRowDivider(qreal leadingInset, QWidget* parent) : QWidget(parent), m_inset(leadingInset) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QNSettingsRowDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With an inset of 16 in a row 300 wide, the line starts at x = 16 and runs 284 to the right
    // edge.
    p.fillRect(QRectF(m_inset, 0, width() - m_inset, 1), QNColors::glassBorder(this));
}
