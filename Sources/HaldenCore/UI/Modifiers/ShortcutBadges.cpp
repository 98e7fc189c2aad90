/*
 * Paints key caps and lines them up in a row. A badge sizes itself from its key text, and the
 * row's fixed size policy follows from its badges through the layout. The row keeps no list of
 * badges: its direct children are the list, which both replacing the keys and changing the
 * selection go through.
 */
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"

#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// The least width of the text area and also the badge's height. Side padding is added to the width
// on top of it.
constexpr qreal minFrame = 20;
constexpr qreal sidePadding = 4;

} // namespace

KbdBadge::KbdBadge(const QString& key, bool isSelected, QWidget* parent)
    : QWidget(parent), m_key(key), m_isSelected(isSelected) {
    setFont(QNFonts::system(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KbdBadge::setSelected(bool selected) {
    if (m_isSelected == selected) return;
    m_isSelected = selected;
    update();
}

QSize KbdBadge::sizeHint() const {
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(m_key);
    // The minimum applies before the padding: a key 7 wide gives 28 x 20, one 31.2 wide gives
    // 39.2, rounded up to 40 so the text is not cut.
    return {int(std::ceil(std::max(minFrame, textWidth) + 2 * sidePadding)), int(minFrame)};
}

void KbdBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // On a selected (accent) row the cap is only outlined and its key drawn in the selected-text colour: a light
    // glass or the ordinary text colour would fall below a readable contrast there.
    if (!m_isSelected) QNPaint::fill(p, QNPaint::roundedRect(r, QNLayout::kbdCornerRadius), QNColors::glass(this));
    QNPaint::strokeInside(p, r, QNLayout::kbdCornerRadius,
                          m_isSelected ? QNColors::selectedBorder(this) : QNColors::glassBorder(this), 1);
    p.setFont(font());
    p.setPen(m_isSelected ? QNColors::textSelected(this) : QNColors::textMuted(this));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_key);
}

ShortcutBadgeRow::ShortcutBadgeRow(const QStringList& keys, bool isSelected, QWidget* parent)
    : QWidget(parent), m_isSelected(isSelected) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKeys(keys);
}

ShortcutBadgeRow* ShortcutBadgeRow::fromHint(const QString& hint, bool isSelected, QWidget* parent) {
    return new ShortcutBadgeRow(parseHint(hint), isSelected, parent);
}

QStringList ShortcutBadgeRow::parseHint(const QString& hint) { return ShortcutText::split(hint); }

void ShortcutBadgeRow::setKeys(const QStringList& keys) {
    m_keys = keys;
    // badges() returns a list of its own, so deleting while looping over it is fine. Deletion is
    // immediate because badges() would still find old badges waiting for deleteLater().
    for (KbdBadge* badge : badges()) delete badge;
    // New badges take the row's current selection, so replacing the keys does not lose it.
    for (const QString& key : keys) layout()->addWidget(new KbdBadge(key, m_isSelected, this));
    updateGeometry();
}

void ShortcutBadgeRow::setSelected(bool selected) {
    m_isSelected = selected;
    for (KbdBadge* badge : badges()) badge->setSelected(selected);
}

QList<KbdBadge*> ShortcutBadgeRow::badges() const { return findChildren<KbdBadge*>(Qt::FindDirectChildrenOnly); }
