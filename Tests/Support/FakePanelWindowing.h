/*
 * Window state lives in public fields, and handlers passed in by the code under test are stored so
 * that the test can call them. Presses and keys reach that code only when the test sends them, and
 * releasing a hold simply empties its handler.
 */
#pragma once

#include "Platform/PanelWindowing.h"

#include <QHash>
#include <QList>

// Records focus requests and lets the test say which window is active, press the mouse anywhere and type into the
// keyboard's holds.
class FakePanelWindowing : public PanelWindowing {
public:
    std::optional<quint64> active;
    QHash<quint64, QRect> frames;
    QList<quint64> activated;
    QList<QWidget*> prepared;
    bool compositor = true;
    std::function<void(QPoint)> onPress;

    std::optional<quint64> activeWindow() override { return active; }
    std::optional<QRect> windowFrame(quint64 window) override {
        // A window exists exactly when it has an entry in frames, the same test that
        // windowExists() uses.
        if (!frames.contains(window)) return std::nullopt;
        return frames.value(window);
    }
    bool windowExists(quint64 window) override { return frames.contains(window); }
    void preparePanel(QWidget* panel) override { prepared.append(panel); }
    Result<void, PlatformError> activate(quint64 window) override {
        activated.append(window);
        // Activation takes effect at once, even for a window that has no frame.
        active = window;
        return {};
    }
    bool hasCompositor() override { return compositor; }
    Result<void, PlatformError> watchPresses(std::function<void(QPoint)> handler) override {
        onPress = std::move(handler);
        return {};
    }
    void stopWatchingPresses() override { onPress = nullptr; }
    KeyHandler onKey;
    bool keyboardFree = true;
    Result<void, PlatformError> grabKeyboard(KeyHandler handler) override {
        // A refused grab leaves an earlier handler in place.
        if (!keyboardFree) return failure(PlatformError::failed(QStringLiteral("Window focus")));
        onKey = std::move(handler);
        return {};
    }
    // The hold is derived from the handler, so grabbing with an empty one succeeds but does not
    // count as held.
    bool holdsKeyboard() override { return bool(onKey); }
    void releaseKeyboard() override { onKey = nullptr; }
    // Separate from the grab: releaseKeyboard() leaves this handler set.
    KeyHandler onKeyDuringShortcuts;
    void takeKeysTypedDuringShortcuts(KeyHandler handler) override { onKeyDuringShortcuts = std::move(handler); }
    void press(QPoint at) {
        // Without a watcher, or after stopWatchingPresses(), a press does nothing.
        if (onPress) onPress(at);
    }
};
