/*
 * Reports which desktop permissions are in place and probes whether the screen can really be
 * captured. Both parts take their facts from a source object passed in, with overloads that supply
 * the desktop's own. A probe goes from listing displays to a small test capture and stops at the
 * first failure; in watch mode it repeats until a deadline.
 */
#include "pennet-helper/Permissions.h"

#include "pennet-helper/CaptureDevices.h"
#include "pennet-helper/Output.h"
#include "pennet-helper/X11Screen.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace pennet {

QString permissionText(PermissionWord word) {
    switch (word) {
    case PermissionWord::granted: return QStringLiteral("granted");
    case PermissionWord::denied: return QStringLiteral("denied");
    case PermissionWord::notDetermined: break;
    }
    // Outside the switch so that every value returns a text, even one outside the enumeration.
    return QStringLiteral("not-determined");
}

namespace Permissions {

QJsonObject statuses(PermissionSources& sources) {
    // A display that fails to answer is reported as not-determined, never as denied; only the
    // microphone and camera sources can supply that word.
    const auto word = [](bool yes) { return permissionText(yes ? PermissionWord::granted : PermissionWord::notDetermined); };
    QJsonObject report;
    report.insert(QStringLiteral("screen-recording"), word(sources.displayAnswers()));
    report.insert(QStringLiteral("microphone"), permissionText(sources.microphone()));
    report.insert(QStringLiteral("accessibility"), word(sources.displayPostsKeys()));
    report.insert(QStringLiteral("camera"), permissionText(sources.camera()));
    return report;
}

QJsonObject statuses() {
    DesktopPermissionSources sources;
    return statuses(sources);
}

} // namespace Permissions

namespace ScreenProbe {

// Each step fills in its field before the next is tried, so a failed report shows how far the
// probe came: with no displays, shareableContent is true but ok is false.
QJsonObject once(ScreenSource& source) {
    QElapsedTimer clock;
    clock.start();
    QJsonObject result{{QStringLiteral("preflight"), source.preflight()},
                       {QStringLiteral("shareableContent"), false},
                       {QStringLiteral("pid"), qint64(::getpid())}};
    // Every exit passes through here, so each report carries its elapsed time. Without an error,
    // ok keeps the value set by the caller.
    const auto finish = [&](const std::optional<QString>& error) {
        if (error) {
            result.insert(QStringLiteral("ok"), false);
            result.insert(QStringLiteral("error"), *error);
        }
        result.insert(QStringLiteral("ms"), clock.elapsed());
        return result;
    };
    const auto displays = source.shareableDisplays();
    if (!displays) return finish(displays.error().errorDescription);
    result.insert(QStringLiteral("shareableContent"), true);
    if (*displays < 1) return finish(QStringLiteral("no displays"));
    const auto image = source.captureFirstDisplay(QSize(64, 40));
    if (!image) return finish(image.error().errorDescription);
    result.insert(QStringLiteral("screenshot"), QStringLiteral("%1x%2").arg(image->width()).arg(image->height()));
    result.insert(QStringLiteral("ok"), image->width() >= 1 && image->height() >= 1);
    return finish(std::nullopt);
}

// The deadline is checked after the probe and its one-second pause, so at least one line is always
// written. With quick probes, a watch of 2.5 writes at about 0, 1 and 2 seconds and ends at 3.
void run(std::optional<double> watch, ScreenSource& source, const std::function<void(const QJsonObject&)>& write) {
    if (!watch) {
        write(once(source));
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A watch too long for the clock never ends, as an endless one would; one that is not a number probes once.
    const double room = std::chrono::duration<double>(Clock::time_point::max() - start).count();
    Clock::time_point deadline = start;
    // Converting such a length to clock ticks could overflow, so it is compared as a double first.
    // Zero, negative and NaN values fail both tests and leave the deadline at the start.
    if (*watch >= room) deadline = Clock::time_point::max();
    else if (*watch > 0) deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*watch));
    do {
        write(once(source));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } while (Clock::now() < deadline);
}

void run(std::optional<double> watch) {
    X11ScreenSource source;
    run(watch, source, [](const QJsonObject& line) { emit(line); });
}

} // namespace ScreenProbe

} // namespace pennet
