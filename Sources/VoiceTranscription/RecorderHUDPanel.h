#pragma once

#include "VoiceTranscription/RecordingController.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

// The pill itself: a near-black rounded capsule with a yellow warning triangle and up to two lines of white text.
class RecorderPill : public QWidget {
    Q_OBJECT
public:
    explicit RecorderPill(const RecordingController& controller);
    bool collapsed = true; // draws the empty capsule

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const RecordingController& m_controller;
};

// The recorder HUD: shows a dictation failure in a small pill at the bottom centre of the work area of the screen
// under the pointer, grown out of a tiny capsule, and collapses it away 3 s later. It never takes focus, lets
// input through and is above every window on every desktop. Main thread.
class RecorderHUDPanel : public QObject {
    Q_OBJECT
public:
    explicit RecorderHUDPanel(RecordingController& controller, QObject* parent = nullptr);
    ~RecorderHUDPanel() override;

    // idle collapses and hides the pill; an error shows it and dismisses it after 3 s.
    void update(const RecordingState& state);
    // Removes the pill at once.
    void hide();

    int autoDismissMs = 3000;
    RecorderPill* pill() const { return m_pill; }
    bool isVisible() const { return m_pill && m_pill->isVisible(); }
    // Where the pill is going (the end of a running animation).
    QRect targetFrame() const { return m_target; }
    QRect anchor() const { return m_anchor; }

private:
    void show();
    void layout();
    void collapseAndHide();
    void autoDismiss();
    void buildPill();
    void animate(const QRect& to, int durationMs, bool expanding);
    std::optional<QRect> anchorUnderPointer() const;

    RecordingController& m_controller;
    QPointer<RecorderPill> m_pill;
    QRect m_anchor;
    QRect m_target;
    QTimer m_dismiss;
    qint64 m_presentation = 0;
    QPointer<QPropertyAnimation> m_animation;
};
