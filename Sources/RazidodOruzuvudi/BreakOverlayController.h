#pragma once

#include "RazidodOruzuvudi/BreakOverlayPresenter.h"
#include "RazidodOruzuvudi/OwnWindowsAside.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class BreakOverlayView;
class PanelWindowing;
class QScreen;

// One full-screen break window: frameless, above everything, on every desktop, always dark; swallows every key
// no control takes (Escape included), without a sound.
class BreakOverlayWindow : public QWidget {
    Q_OBJECT
public:
    BreakOverlayWindow(BreakOverlayModel& model, QScreen* screen, bool showsControls);
    BreakOverlayView* view() const { return m_view; }
    // Builds the view afresh with or without the controls.
    void setShowsControls(bool showsControls);
    QScreen* targetScreen() const { return m_screen; }
    // Where the keys typed into this window go: the controls window, if this is another one.
    void sendKeysTo(BreakOverlayWindow* controls) { m_keysTo = controls; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool forward(QKeyEvent* event);

    BreakOverlayModel& m_model;
    BreakOverlayView* m_view;
    QScreen* m_screen;
    QPointer<BreakOverlayWindow> m_keysTo;
};

// The break overlay: one window per screen while shown, the controls on the screen under the pointer, and the
// keyboard held by the controls window so no other program or global shortcut takes it. This application's
// other windows stay off the screen meanwhile and come back after. A screen added, removed or resized rebuilds
// the windows. Main thread.
class BreakOverlayController : public QObject, public BreakOverlayPresenter {
    Q_OBJECT
public:
    // `windowing` marks the windows and hands them the focus; none leaves that to the toolkit.
    explicit BreakOverlayController(std::shared_ptr<PanelWindowing> windowing, QObject* parent = nullptr);
    ~BreakOverlayController() override;

    BreakOverlayModel& model() override { return m_model; }
    void show() override;
    void hide() override;
    bool isShown() const override { return !m_windows.isEmpty(); }

    QList<BreakOverlayWindow*> windows() const;
    BreakOverlayWindow* controlsWindow() const;
    // This application's other windows, kept off the screen while the overlay is up.
    const OwnWindowsAside& otherWindows() const { return m_otherWindows; }
    bool holdsKeyboard() const { return m_grabbed; }

private:
    void buildWindows();
    // The window whose screen holds the pointer: asked of the window system, which knows on which X screen the
    // pointer is; the toolkit's screen at the pointer's position otherwise.
    BreakOverlayWindow* windowUnderPointer() const;
    void closeWindows();
    void watchScreens();
    void grabKeyboard();
    void releaseKeyboard();

    BreakOverlayModel m_model;
    std::shared_ptr<PanelWindowing> m_windowing;
    OwnWindowsAside m_otherWindows;
    QList<QPointer<BreakOverlayWindow>> m_windows;
    QList<QMetaObject::Connection> m_screenWatch;
    QTimer m_rebuild;   // screen changes come in bursts: one rebuild for each burst
    QTimer m_grabRetry; // the keyboard can be taken only once the window is mapped
    int m_grabTries = 0;
    bool m_grabbed = false;
};
