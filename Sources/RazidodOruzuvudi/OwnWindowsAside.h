#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Keeps this application's other windows off the screen while the break overlay is up, so none covers it
// (panels that stay above others, heads-up messages that bypass the window manager): windows shown before it
// are taken off the screen, and windows shown meanwhile never reach it. Each window keeps its own shown state,
// so an owner that hides or shows one meanwhile is heeded: after the break, the windows still shown come back.
// Open menus are closed. Modal dialogs are left alone (taking one down would answer it). Main thread.
class OwnWindowsAside : public QObject {
    Q_OBJECT
public:
    // `belongsToOverlay` tells the overlay's own windows, which stay.
    explicit OwnWindowsAside(std::function<bool(const QWidget*)> belongsToOverlay, QObject* parent = nullptr);
    ~OwnWindowsAside() override;

    void begin();
    void end();
    bool isActive() const { return m_active; }
    // The windows kept off the screen now.
    QList<QWidget*> keptOff() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool concerns(const QWidget* window) const;
    void keepOff(QWidget* window);

    std::function<bool(const QWidget*)> m_belongsToOverlay;
    QList<QPointer<QWidget>> m_kept;
    bool m_active = false;
};
