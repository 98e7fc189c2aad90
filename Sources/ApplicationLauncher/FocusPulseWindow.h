#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// A short highlight over a window's outer frame: a click-through, never-focused window above all others whose
// edges glow and fade out. Under a compositing manager it is translucent and fades; without one it is an opaque
// band (shaped to the edges) that disappears at the end. Main thread only.
class FocusPulseWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int holdMs = 100;

    // Replaces any highlight still shown; gone `holdMs` plus `seconds` after the call.
    static void pulse(QRect frame, double seconds);
    // The highlight currently shown, if any.
    static FocusPulseWindow* activeWindow();

    // Band width: 0.35 times the smaller side.
    static int bandWidth(QSize size);

    FocusPulseWindow(QRect frame, bool translucent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_translucent;
    static QPointer<FocusPulseWindow> s_active;
};
