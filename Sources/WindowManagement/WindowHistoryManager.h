#pragma once

#include "WindowManagement/WindowIdentifier.h"

#include <QHash>
#include <QList>
#include <QRectF>

#include <optional>

// Per window, the frames it had before window actions moved it, oldest first, at most `maxDepth` of them.
// In memory only; main thread.
class WindowHistoryManager {
public:
    static constexpr int maxDepth = 10;

    void push(const QRectF& frame, const WindowIdentifier& window);
    std::optional<QRectF> pop(const WindowIdentifier& window);
    // The second-to-last frame, left in place.
    std::optional<QRectF> frameBeforeLast(const WindowIdentifier& window) const;
    void clear() { m_stacks.clear(); }

private:
    QHash<WindowIdentifier, QList<QRectF>> m_stacks;
};
