#pragma once

#include "CommandPalette/PaletteContentView.h"
#include "CommandPalette/PaletteKeyCommands.h"
#include "CommandPalette/PaletteTransition.h"
#include "HaldenCore/Sections/GeneralConfig.h"
#include "HaldenCore/Shortcuts/KeyPress.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

struct HeldKeyPress;
class KeyboardMap;
class PanelWindowing;
class PaletteViewModel;
class QuickLookWindow;

// The floating window of the palette: frameless, above other windows on every desktop, no taskbar entry, on
// the screen of the window that was active before it (else the pointer's), its top edge 22 % down the work area.
// It takes the keyboard focus and gives it back on closing unless that window is gone or another took the
// focus; it closes on a press outside it and when another window takes the focus. Keys pass through the toggle
// shortcut, the early input of the first 0.5 s and the key commands before the search field sees them; keys
// typed while the global shortcut's key is still down (which no window gets) go to the query too.
// The window manager never manages it (an override-redirect window): it shows as soon as it is mapped, instead
// of after the manager has framed it anew on every opening, and it takes the focus itself.
class PalettePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr Qt::WindowFlags windowFlags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint;
    static constexpr int animPad = PaletteContentView::pad;
    static constexpr int earlyInputMs = 500;
    static constexpr int fadeMs = 120;
    static constexpr int focusSettleMs = 120;
    // How long after a closing the window manager's move of the focus back to the window below still counts as
    // the answer to that closing, not as the user's: a busy manager acts on its requests late, and the toolkit
    // tells of a focus lost to another program only a moment after it went.
    static constexpr int lateHandBackMs = 2000;

    // The configuration's default until the coordinator passes a stored one; any side of each modifier.
    struct ToggleShortcut {
        quint16 keyCode = GeneralConfig::defaultPaletteShortcutKeyCode;
        ModifierSet modifiers = GeneralConfig::defaultPaletteShortcutModifiers;
    };

    // `windowing` may be null (no window system help: focus return and outside presses are then Qt's only).
    PalettePanel(PaletteViewModel& model, std::shared_ptr<PanelWindowing> windowing, PaletteContentView::Environment contentEnvironment,
                 PaletteKeyCommands::Environment keyEnvironment);
    ~PalettePanel() override;

    // Makes the window and draws the content once off screen, so that the first opening finds the fonts, styles
    // and icons loaded. Does nothing while the panel shows.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    void showCentered();
    // Posts "com.quorlin.paletteDidHide", fades out, hides, gives the focus back and resets the view model.
    void animateDismiss();
    // Hides at once, without notification (the module's deactivation).
    void orderOut();
    bool isDismissing() const { return m_isDismissing; }
    bool isCapturingEarlyInput() const { return m_isCapturingEarlyInput; }
    // The opening spring or the closing scale and fade, while one runs.
    PaletteTransition::Kind runningTransition() const { return m_transition.kind(); }
    // Whether the opening motion's picture of the content is drawn and current: drawn while the panel is hidden
    // after a change of the content, its size or the appearance, so that opening need not draw it.
    bool hasTransitionPicture() const { return !m_snapshotStale && m_snapshot.size() == m_content->size() * m_snapshot.devicePixelRatio(); }

    ToggleShortcut toggleShortcut;
    PaletteContentView* contentView() const { return m_content; }
    PaletteKeyCommands& keyCommands() { return *m_keys; }
    QuickLookWindow* quickLook() const { return m_quickLook; }
    std::optional<quint64> previousWindow() const { return m_previousWindow; }
    QPointF anchors() const { return {m_anchorCenterX, m_anchorTopY}; }

    // Whether a key press is the toggle combination: its key, with the same modifier kinds.
    bool isToggleKey(const std::optional<KeyPress>& press) const;
    // Routes one key press; true when consumed before the search field.
    bool routeKey(QKeyEvent* event, bool reachedSearchField);

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applySize(QSize size);
    QRect placedGeometry(QSize size) const;
    bool isInDragRegion(QPoint point) const;
    void finishDismiss();
    void returnFocus();
    void noteLateHandBack(std::optional<quint64> active);
    bool retakeFromLateHandBack();
    void endEarlyInput();
    void applyShape();
    void windowRecreated();
    void requestFocus();
    void noteFocusTheToolkitMissed();
    void takeKeyboardEarly();
    // A key taken by a keyboard hold before the panel has the focus.
    void handleEarlyKey(const HeldKeyPress& key);
    static KeyboardMap* keyboardMap();
    void startTransition(PaletteTransition::Kind kind);
    void drawTransitionFrame();
    void endTransition();
    void contentChanged();
    void appearanceChanged();
    void syncAppearance();
    void drawTransitionPicture();
    bool hasCompositor() const;
    void lookForCompositor();
    // Cuts the window to the rounded card (without a compositor the transparent corners would be black).
    void maskToCard(const QRectF& card);

    PaletteViewModel& m_model;
    std::shared_ptr<PanelWindowing> m_windowing;
    PaletteContentView* m_content = nullptr;
    std::unique_ptr<PaletteKeyCommands> m_keys;
    QuickLookWindow* m_quickLook;
    qreal m_anchorTopY = 0;
    qreal m_anchorCenterX = 0;
    std::optional<qreal> m_savedAnchorTopY;
    std::optional<qreal> m_savedAnchorCenterX;
    bool m_isDismissing = false;
    bool m_isCapturingEarlyInput = false;
    bool m_wasActive = false;
    bool m_isManualDragging = false;
    QPoint m_dragStartMouse;
    QPoint m_dragStartOrigin;
    std::optional<quint64> m_previousWindow;
    // The window the last closing gave the focus to, and when; kept while its late focus would not close an opening.
    std::optional<quint64> m_lateHandBack;
    QElapsedTimer m_handBackTime;
    QTimer m_earlyInputTimer;
    QTimer m_fadeTimer;
    QTimer m_activationTimer;
    int m_activationAttempts = 0;
    bool m_holdsKeyboard = false;
    bool m_forwardingKey = false;
    int m_session = 0;
    PaletteTransition m_transition;
    PaletteTransitionOverlay* m_overlay;
    QPixmap m_snapshot;          // the content as the motions scale it
    bool m_snapshotStale = true; // the content changed since the picture was drawn
    QTimer m_snapshotTimer;      // draws it while the panel is hidden
    bool m_composited = true;    // a compositing manager runs (looked up when the panel opens)
    bool m_prepared = false;
    bool m_appearanceSyncPending = false; // the content follows an appearance change on the next turn
    QTimer m_frameTimer;
    QElapsedTimer m_clock;
};
