#pragma once

#include "HaldenCore/AI/AIProviderKind.h"

#include <QWidget>

class QNSettingsCard;

// The mark of a provider kind: its symbol in the text colour (no logo artwork ships with this build), centred
// in a square of `size`, on a rounded surface square when `showsBackground`.
class ProviderGlyph : public QWidget {
    Q_OBJECT
public:
    ProviderGlyph(AIProviderKind kind, qreal size, bool showsBackground, QWidget* parent = nullptr);

    AIProviderKind kind() const { return m_kind; }
    void setKind(AIProviderKind kind);
    // The symbol's font size: 0.44 of the side with a backdrop, 0.7 without.
    qreal symbolSize() const { return m_size * (m_showsBackground ? 0.44 : 0.7); }
    qreal cornerRadius() const { return m_size * 0.25; }
    QSize sizeHint() const override;

    // Draws a glyph into `rect` (a square) for views that paint themselves.
    static void paint(QPainter& painter, const QRectF& rect, AIProviderKind kind, bool showsBackground, const QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AIProviderKind m_kind;
    qreal m_size;
    bool m_showsBackground;
};

// "ACTIVE" on the default provider's tile, or a bolt and "FAST" where ChatGPT's fast answers are on: bold accent
// text on a soft accent capsule, at its ideal size.
class ProviderBadge : public QWidget {
    Q_OBJECT
public:
    enum class Kind { active, fast };
    explicit ProviderBadge(Kind kind, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

// The header card of a provider's connect and edit pages: glyph, title over subtitle, and a trailing view.
QNSettingsCard* makeProviderHeader(AIProviderKind kind, const QString& title, const QString& subtitle,
                                   QWidget* trailing = nullptr);
