/*
 * Stacks an optional caption over a rounded surface and passes added rows on to the layout inside
 * that surface, so rows and dividers show in the order they were added.
 */
#include "HaldenCore/UI/Settings/QNSettingsCard.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QPainter>
#include <QVBoxLayout>

QNSectionLabel::QNSectionLabel(const QString& title, QWidget* parent)
    : QNLabel(title, QNFonts::system(13, QFont::Medium), QNColors::textMuted, parent) {}

QNCardBody::QNCardBody(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this)) {
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

void QNCardBody::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The fill goes first, because the border is drawn inside the same rectangle and would be
    // covered otherwise.
    QNPaint::fill(p, QNPaint::roundedRect(r, QNLayout::cornerRadius), QNColors::surface(this));
    QNPaint::strokeInside(p, r, QNLayout::cornerRadius, QNColors::glassBorder(this), QNLayout::borderWidth);
}

QNSettingsCard::QNSettingsCard(const std::optional<QString>& title, QWidget* parent)
    : QWidget(parent), m_body(new QNCardBody(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (title) {
        m_title = new QNSectionLabel(*title, this);
        // With the layout spacing at 0, this bottom margin of 8 is what separates the caption from
        // the surface.
        m_title->setContentsMargins(int(QNLayout::rowH), 0, int(QNLayout::rowH), 8);
        layout->addWidget(m_title);
    }
    layout->addWidget(m_body);
}

void QNSettingsCard::addWidget(QWidget* row) { m_body->rows()->addWidget(row); }

// The divider is created without a parent; adding it to the layout makes the card body its owner.
void QNSettingsCard::addDivider(qreal leadingInset) { m_body->rows()->addWidget(new QNSettingsRowDivider(leadingInset)); }
