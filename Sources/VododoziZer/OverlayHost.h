#pragma once

#include "VododoziZer/FeedbackOverlay.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace VododoziZer {

class CanvasView;
class ToolbarView;

// The floating toolbar window: frameless, transient for the target, dragged by its background, rounded by a
// shape mask where no compositing manager draws translucent windows.
class ToolbarPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarPanel(FeedbackController& controller, bool translucent);

    ToolbarView* view() const { return m_view; }
    // The size before it has one of its own counts as 420 points wide.
    int placementWidth() const;
    void applyShape();

Q_SIGNALS:
    // The user moved the panel by dragging it.
    void dragged();
    // The panel changed its size or the window manager moved it.
    void geometryChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    ToolbarView* m_view;
    bool m_translucent;
    std::optional<QPoint> m_grab;
    bool m_shown = false;
};

// Puts the feedback tool over one of Quorlin's windows: the canvas as a child of the target, raised over its
// content and resized with it, and the toolbar window centred above the content. Routes key presses to the
// controller while attached and gives everything back on detach. Main thread only.
class OverlayHost : public QObject, public FeedbackOverlay {
    Q_OBJECT
public:
    explicit OverlayHost(FeedbackController& controller);
    ~OverlayHost() override;

    bool attach() override;
    void detach() override;
    std::optional<Capture> capture(const std::optional<QString>& route, bool image) override;
    void setCanvasInteractive(bool interactive) override;
    void focusToolbar() override;

    // The window the tool should mark: the active Quorlin window when eligible, else the most recently active
    // eligible one, else the topmost eligible one in the window manager's stacking order.
    static QWidget* pickTarget();
    // Visible, not minimised, at least 60 × 40, an ordinary window (no popup, menu, tooltip, splash or bypassing
    // window), and not part of the overlay.
    static bool isEligible(const QWidget* window);
    // The key events the overlay takes, in its order; false lets the key through.
    bool handleKey(const QKeyEvent& event);
    // A text field, text editor or editable combo or spin box has the keyboard focus.
    static bool isTyping();

    QWidget* target() const { return m_target; }
    CanvasView* canvas() const;
    ToolbarPanel* toolbar() const { return m_toolbar.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retarget(QWidget* window);
    void placeToolbar();
    // Puts the toolbar's top-left corner where it belongs (it grows and shrinks from there).
    void keepToolbarCorner();
    void targetGone();

    FeedbackController& m_controller;
    QPointer<QWidget> m_target;
    QPointer<CanvasView> m_canvas;
    std::unique_ptr<ToolbarPanel> m_toolbar;
    bool m_attached = false;
    bool m_toolbarDragged = false;
    std::optional<QPoint> m_toolbarCorner;
    QPoint m_targetPos;
};

} // namespace VododoziZer
