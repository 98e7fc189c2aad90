#pragma once

#include "Platform/FocusedElement.h"

#include <mutex>

typedef struct _GMainContext GMainContext;
typedef struct _AtspiAccessible AtspiAccessible;

// The focused element of another application through AT-SPI (libatspi): the accessible application whose
// process is the given one, then its descendant in the focused state (at most 30 levels deep, within the time
// limit). The library's bus connection is served by a main context of its own, so calls never depend on the
// application's event loop (and a query of our own process cannot wait on ourselves). Calls are serialised.
class AtspiFocusedElement : public FocusedElement {
public:
    static constexpr int maximumDepth = 30;

    AtspiFocusedElement() = default;
    ~AtspiFocusedElement() override;

    bool isTrusted() override;
    std::optional<FocusedElementText> focusedElement(qint64 pid, int timeoutMs) override;

private:
    // Connects to the accessibility bus once; false when there is none.
    bool connect();
    void drainEvents();

    std::mutex m_mutex;
    bool m_tried = false;
    bool m_connected = false;
    GMainContext* m_context = nullptr;
};
