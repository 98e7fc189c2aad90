#pragma once

#include "AITextProcessing/AIErrorPanel.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The error panel's window: icon and title with a close button, the message, the optional list of models to
// retry with, and "Open Settings", "Try Other Model" and "Dismiss". 320 pt wide, centred 100 pt above the middle
// of the main screen; never takes the focus; grows when the model list opens.
class AIErrorPanelWindow : public QWidget, public AIErrorPanelPresenter {
    Q_OBJECT
public:
    AIErrorPanelWindow();

    void present(const AIErrorPanelModel& model) override;
    void close() override { QWidget::hide(); }

    bool isModelListOpen() const;
    QPushButton* button(const QString& text) const; // for tests and screenshots
    static QPoint placement(const QRect& screen, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void fitToContent();

    AIErrorPanelModel m_model;
    QVBoxLayout* m_layout;
    QWidget* m_modelList = nullptr;
};
