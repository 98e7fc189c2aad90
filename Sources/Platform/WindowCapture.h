#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One window on screen that may be captured.
struct ShareableWindow {
    quint64 id = 0;
    qint64 pid = 0;   // its process; 0 when unknown
    int layer = 0;    // 0 for ordinary application windows; docks, menus, tooltips and notifications are above
    QRectF frame;     // points
    QString title;
    bool operator==(const ShareableWindow&) const = default;
};

// Pictures of single windows. Main thread.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;

    // Whether capturing is allowed now, without asking the user.
    virtual bool hasAccess() = 0;
    // Asks for the access (the system may show its prompt); whether it is granted afterwards.
    virtual bool requestAccess() = 0;
    // The on-screen windows, desktop windows left out, in the window system's order.
    virtual Result<QList<ShareableWindow>, PlatformError> shareableWindows() = 0;
    // The window alone at its full pixel size, without the pointer; none when it cannot be read.
    virtual std::optional<QImage> capture(quint64 windowId) = 0;
};
