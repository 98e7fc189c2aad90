#pragma once

#include "HaldenCore/Sections/TranscriptionModes.h"

#include <QElapsedTimer>
#include <QList>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <optional>

// The scripted key presses and recordings of one dictation shortcut mode, in milliseconds from the start.
struct ShortcutBehaviorScript {
    struct Recording {
        int start;
        std::optional<int> handsFreeFrom;
        int end;
    };
    QList<std::pair<int, int>> presses; // key down over each closed range
    QList<Recording> recordings;

    static ShortcutBehaviorScript forMode(TranscriptionShortcutMode mode);
    // The key is down at t (range ends included).
    bool isKeyDown(double t) const;
};

// What the time tape draws at one moment, in the tape's own coordinates.
struct ShortcutTapeFrame {
    struct Recording {
        QRectF clip;                    // the recording's rounded bar
        QRectF held;                    // solid part
        std::optional<QRectF> handsFree; // lighter, hatched part after the key was released
    };
    QList<QRectF> presses;
    QList<Recording> recordings;
    QRectF cursor;

    static constexpr double historyMs = 3000;
    static ShortcutTapeFrame at(const ShortcutBehaviorScript& script, double t, QSizeF size);
};

// A decorative picture of what a dictation shortcut mode does: a key cap beside a scrolling tape of key presses
// and recording. A playback runs 2.9 s when the diagram appears, is hovered or becomes selected, then rests on
// its final frame; it never restarts while running, and never runs when the desktop asks for less motion.
class ShortcutBehaviorDiagram : public QWidget {
    Q_OBJECT
public:
    static constexpr int playbackMs = 2900;

    ShortcutBehaviorDiagram(TranscriptionShortcutMode mode, bool isSelected, const std::optional<QString>& keyLabel,
                            QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setHovered(bool hovered);
    void setKeyLabel(const std::optional<QString>& label);
    std::optional<QString> keyLabel() const { return m_keyLabel; }
    // Reduce motion as the desktop says it (AppearanceService) unless set here.
    void setReduceMotion(std::optional<bool> reduce);
    bool reduceMotion() const;

    bool isPlaying() const { return m_playStart.isValid(); }
    // The time shown now: the final frame while resting.
    double currentTime() const;
    // Starts a playback unless one runs or motion is reduced.
    void replay();

    // Draws the picture at time t into `painter` within `size`.
    void paintFrame(QPainter& painter, double t) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    double keycapWidth() const;

    TranscriptionShortcutMode m_mode;
    ShortcutBehaviorScript m_script;
    bool m_selected;
    std::optional<QString> m_keyLabel;
    std::optional<bool> m_reduceMotion;
    QElapsedTimer m_playStart; // invalid: resting
    QTimer m_frameTimer;
    QTimer m_resetTimer;
};
