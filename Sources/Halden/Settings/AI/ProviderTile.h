#pragma once

#include "Halden/Settings/AI/AISetupModel.h"

#include <QAbstractButton>

class ProviderGlyph;
class ProviderBadge;
class QNLabel;
class QNSymbolButton;
class QHBoxLayout;

// One cell of the provider grid: glyph, title (with "ACTIVE" on the default provider), status line and a
// trailing accessory (Cancel while signing in, a check mark when connected, the key button on OpenRouter).
// A click selects the tile, except while its sign-in runs.
class ProviderTile : public QAbstractButton {
    Q_OBJECT
public:
    struct State {
        AIProviderKind kind = AIProviderKind::custom;
        QString title;
        TileStatus status;
        bool isConnected = false;
        bool isActiveModel = false;
        bool offersPasteKey = false;
    };

    explicit ProviderTile(const State& state, QWidget* parent = nullptr);

    const State& state() const { return m_state; }
    QString statusText() const;
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* pasteKeyButton() const { return m_pasteKey; }
    bool hasCheckmark() const { return m_check != nullptr; }
    QColor borderColor() const;
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selected();
    void cancelRequested();
    void pasteKeyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    State m_state;
    bool m_hovering = false;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_pasteKey = nullptr;
    QWidget* m_check = nullptr;
};
