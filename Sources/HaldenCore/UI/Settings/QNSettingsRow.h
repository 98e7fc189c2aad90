#pragma once

#include "HaldenCore/UI/Modifiers/QNLabel.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QNSwitch;

// A bare symbol glyph (15 pt) centred in a 20 pt column, in `color` or `QNColors::textMuted`.
class QNRowIcon : public QWidget {
    Q_OBJECT
public:
    QNRowIcon(const QString& name, std::optional<QNColorToken> color, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    // Shows another symbol (and colour) in the same place.
    void setSymbol(const QString& name, std::optional<QNColorToken> color) {
        m_name = name;
        m_color = color;
        update();
    }
    QColor resolvedColor() const;
    QSize sizeHint() const override { return {int(QNLayout::rowIconColumn), 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    std::optional<QNColorToken> m_color;
};

// Title (13 pt, `QNColors::text`) over an optional subtitle (11 pt, `QNColors::textMuted`), spacing 2.
class QNRowLabel : public QWidget {
    Q_OBJECT
public:
    QNRowLabel(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    QNLabel* titleLabel() const { return m_title; }
    QNLabel* subtitleLabel() const { return m_subtitle; } // null without a subtitle

private:
    QNLabel* m_title;
    QNLabel* m_subtitle = nullptr;
};

// The settings row: [icon] label <space ≥ 4> trailing, spacing 12, padding 16 x 10, at least 44 high.
// It draws nothing itself; the card behind supplies the surface.
class QNSettingsRow : public QWidget {
    Q_OBJECT
public:
    QNSettingsRow(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                  const std::optional<QString>& subtitle, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QNRowIcon* icon() const { return m_icon; } // null without an icon
    QNRowLabel* label() const { return m_label; }
    QWidget* trailing() const { return m_trailing; }
    // Replaces the trailing content (the row takes ownership); null leaves it empty.
    void setTrailing(QWidget* trailing);

private:
    QHBoxLayout* m_layout;
    QNRowIcon* m_icon = nullptr;
    QNRowLabel* m_label;
    QWidget* m_trailing = nullptr;
};

// A row whose trailing control is a switch. Clicking it emits `isOnEdited` with the new value.
class QNSettingsToggle : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsToggle(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                     const std::optional<QString>& subtitle, bool isOn, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    QNSwitch* toggle() const { return m_switch; }

Q_SIGNALS:
    void isOnEdited(bool isOn);

private:
    QNSwitch* m_switch;
};

// The rule between two rows of a card: 1 pt `QNColors::glassBorder`, inset `leadingInset` on the left only.
class QNSettingsRowDivider : public QWidget {
    Q_OBJECT
public:
    explicit QNSettingsRowDivider(qreal leadingInset = QNLayout::dividerInset, QWidget* parent = nullptr);
    qreal leadingInset() const { return m_inset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_inset;
};
