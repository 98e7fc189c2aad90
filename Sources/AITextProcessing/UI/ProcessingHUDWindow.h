#pragma once

#include "AITextProcessing/ProcessingHUD.h"

#include <QWidget>

class QNProgressFill;

// The pill of the progress display: icon, one line of title and the progress fill behind them, on the heads-up
// background. 460 x 100 pt window, centred 100 pt above the middle of the screen under the pointer; never takes
// focus, lets clicks through, on every desktop, private for feedback captures.
class ProcessingHUDWindow : public QWidget, public ProcessingHUDPresenter {
    Q_OBJECT
public:
    explicit ProcessingHUDWindow(const ProcessingHUDState& state);

    void present(const ProcessingHUDState& state) override;
    void orderOut() override { QWidget::hide(); }
    bool isVisible() const override { return QWidget::isVisible(); }

    // The window's top-left corner on a screen of geometry `screen`.
    static QPoint placement(const QRect& screen);
    // The pill's rectangle inside the window for the current title.
    QRect pillRect() const;
    // The title as the pill draws it: whole unless it is longer than the widest pill.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const ProcessingHUDState& m_state;
    QNProgressFill* m_fill;
    QWidget* m_content;
};

// Gives the shared progress display and the shared error panel their windows (and the error panel its global
// Escape through the platform's key taps). Once, at start.
void installAITextProcessingWindows();
