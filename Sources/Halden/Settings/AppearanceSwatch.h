#pragma once

#include "HaldenCore/Sections/GeneralConfig.h"

#include <QWidget>

// A 40 x 26 sample of an appearance: the light colour, the dark colour, or both halves for automatic.
class AppearanceSwatch : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSwatch(AppAppearance appearance, QWidget* parent = nullptr);
    AppAppearance appearance() const { return m_appearance; }
    QSize sizeHint() const override { return {40, 26}; }

    static const QColor lightColor; // 244, 244, 246
    static const QColor darkColor;  // 30, 30, 34

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppAppearance m_appearance;
};
