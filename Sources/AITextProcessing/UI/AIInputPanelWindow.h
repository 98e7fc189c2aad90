#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class PanelWindowing;

class QVBoxLayout;

// The floating window of every AI panel: frameless, above other windows, on all desktops, rounded, kept out of
// feedback captures. It takes the keyboard when shown (X11 has no key-taking panel that leaves the other
// application active); Escape runs `onEscape`.
class AIInputPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit AIInputPanelWindow(int width);

    std::function<void()> onEscape;
    // Closed from outside before it was answered (the module stopped): ends the panel's run without an answer.
    std::function<void()> onAbandon;
    QVBoxLayout* contentLayout() const { return m_layout; }

    // Shows at `frame`: with a 0.15 s fade-in and the spring from 90 % width when `animated`, else at once.
    void present(const QRect& frame, bool animated);
    // Grows 3 % while fading out over 0.12 s, then hides.
    void animateDismiss();
    bool isDismissing() const { return m_dismissing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void bounceIn(const QRect& frame);
    void takeFocus();
    void requestFocus();
    bool hasKeyboard() const;

    QVBoxLayout* m_layout;
    bool m_dismissing = false;
    std::shared_ptr<PanelWindowing> m_windowing;
    QTimer m_activationTimer;
    int m_activationAttempts = 0;
};
