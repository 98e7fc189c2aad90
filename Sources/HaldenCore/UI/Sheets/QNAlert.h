#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QNButton;
class QNLabel;

// The kit's alert: a window-modal question or notice over the asking view's window, on the kit's background in
// the appearance there: a symbol, the title (13 pt semibold) and the message (12 pt muted, wrapped) above the
// buttons, at the trailing edge in the order added. A cancel button is a plain text button, the others are
// accent buttons (red when destructive). Return presses the default button, Escape and the window's close the
// cancel button. A press closes the alert, which deletes itself; the button's action runs on the next turn of
// the event loop, once the press is over, and only while the asking view lives: an action may replace the view,
// its window or the alert without pulling them from under the press.
class QNAlert : public QDialog {
    Q_OBJECT
public:
    enum class Style { warning, question, critical };
    enum class Role { action, destructive, cancel };

    QNAlert(Style style, const QString& title, const QString& message, QWidget* owner);

    QNButton* addButton(const QString& label, Role role, std::function<void()> action = {});
    void setDefaultButton(QNButton* button);
    // Shows the alert over the owner's window.
    void present();

    Style style() const { return m_style; }
    QString title() const;
    QString message() const;
    QString symbol() const;
    QList<QNButton*> buttons() const { return m_order; }
    // The button carrying `label`, if any.
    QNButton* button(const QString& label) const;
    QNButton* defaultButton() const { return m_default; }
    QNButton* cancelButton() const { return m_cancel; }
    QNButton* clickedButton() const { return m_clicked; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void answer(QNButton* button);

    Style m_style;
    QPointer<QWidget> m_owner;
    QNLabel* m_title;
    QNLabel* m_message;
    QHBoxLayout* m_buttonRow;
    QList<QNButton*> m_order;
    QHash<QNButton*, std::function<void()>> m_actions;
    QNButton* m_default = nullptr;
    QNButton* m_cancel = nullptr;
    QNButton* m_clicked = nullptr;
};
