#pragma once

#include "pennet-helper/HelperError.h"

#include <QImage>
#include <QJsonObject>
#include <QSize>

#include <functional>
#include <optional>

namespace pennet {

enum class PermissionWord { granted, denied, notDetermined };
QString permissionText(PermissionWord word);

// What this desktop answers about each kind of access; asks nothing of the user.
class PermissionSources {
public:
    virtual ~PermissionSources() = default;
    virtual bool displayAnswers() = 0; // an X display to capture from
    virtual bool displayPostsKeys() = 0; // that display has the key-posting extension
    virtual PermissionWord microphone() = 0;
    virtual PermissionWord camera() = 0;
};

// The screen that a probe captures from.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual bool preflight() = 0;
    // The number of displays on offer, or why none could be listed.
    virtual Result<int> shareableDisplays() = 0;
    // One picture of the first display at the asked size.
    virtual Result<QImage> captureFirstDisplay(QSize size) = 0;
};

namespace Permissions {
QJsonObject statuses(PermissionSources& sources);
QJsonObject statuses(); // this desktop's
} // namespace Permissions

namespace ScreenProbe {
QJsonObject once(ScreenSource& source);
// One probe, or probes one second apart until `watch` seconds have passed; each result goes to `write`.
void run(std::optional<double> watch, ScreenSource& source, const std::function<void(const QJsonObject&)>& write);
void run(std::optional<double> watch); // this desktop's, written as JSON lines
} // namespace ScreenProbe

} // namespace pennet
