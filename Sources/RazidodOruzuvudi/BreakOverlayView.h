#pragma once

#include <QAbstractButton>
#include <QWidget>

class BreakOverlayModel;
class CountdownView;
class QLabel;
class QNLabel;
class QNLineEdit;
class QNSettingsAccentButton;
class QStackedWidget;

// A quiet button of the break overlay: muted text on a glass rounded rectangle.
class OverlayButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OverlayButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What one overlay window shows: the line, the countdown and the hold line, and on the controls screen the
// postpone and skip buttons with the typed-phrase skip. Each window has its own skip state.
class BreakOverlayView : public QWidget {
    Q_OBJECT
public:
    BreakOverlayView(BreakOverlayModel& model, bool showsControls, QWidget* parent = nullptr);

    bool showsControls() const { return m_controls != nullptr; }
    bool isSkipping() const;
    QString countdownText() const;
    // The countdown's colour now (dimmed while held).
    QColor countdownColor() const;
    QString holdText() const;
    QAbstractButton* postponeButton() const { return m_postpone; }
    QAbstractButton* skipButton() const { return m_skip; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* skipBreakButton() const;
    QNLineEdit* phraseField() const { return m_field; }
    // Gives the phrase field the focus while skipping.
    void focusField();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void setSkipping(bool skipping);
    void placeControls();

    BreakOverlayModel& m_model;
    CountdownView* m_countdown = nullptr;
    QNLabel* m_hold = nullptr;
    double m_holdAlpha = -1;
    QWidget* m_controls = nullptr;
    QStackedWidget* m_states = nullptr;
    OverlayButton* m_postpone = nullptr;
    OverlayButton* m_skip = nullptr;
    OverlayButton* m_back = nullptr;
    QNSettingsAccentButton* m_skipBreak = nullptr;
    QNLineEdit* m_field = nullptr;
};
