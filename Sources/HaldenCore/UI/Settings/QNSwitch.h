#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch tinted `QNColors::accent`. A click flips it and emits `toggled`.
class QNSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit QNSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {36, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation* m_knob;
};
