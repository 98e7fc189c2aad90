// Times reading 1,000 desktop entries: the first read (every entry parsed), then the catalogue scan and the
// workspace's running-application matching (which needs every entry to map window classes) as the application
// makes them again and again with the folders unchanged.
#include "Platform/Linux/DesktopEntryIndex.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/Linux/GioWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {
class OneWindow : public ApplicationWindows {
public:
    QList<ClientWindow> clientWindows() override { return {{1, {}, QStringLiteral("app-999"), QStringLiteral("App999")}}; }
    Result<void, PlatformError> activate(quint64) override { return {}; }
    std::optional<quint64> focusedClientWindow() override { return 1; }
    Result<void, PlatformError> iconify(quint64) override { return {}; }
    Result<void, PlatformError> close(quint64) override { return {}; }
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString apps = dir.filePath(QStringLiteral("data/applications"));
    QDir().mkpath(apps);
    for (int i = 0; i < 1000; ++i) {
        QFile f(apps + QStringLiteral("/org.bench.App%1.desktop").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nExec=/bin/true %U\nIcon=app%1\n"
                               "StartupWMClass=App%1\nMimeType=text/x-bench%1;\n").arg(i).toUtf8());
    }
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());

    GioApplicationCatalogue catalogue;
    auto windows = std::make_shared<OneWindow>();
    GioWorkspace workspace([windows] { return windows; });
    QElapsedTimer timer;
    timer.start();
    const qsizetype first = catalogue.applications().size();
    const double firstMs = timer.nsecsElapsed() / 1e6;
    // Listings read again while a change is under a second old (the desktop library learns of it a moment
    // later); after that they reuse the first read until an applications folder changes.
    QThread::msleep(1100);
    QList<double> scans, matches;
    const quint64 readsBefore = DesktopEntryIndex::generation();
    for (int run = 0; run < 20; ++run) {
        timer.restart();
        catalogue.applications();
        scans.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        workspace.runningApplications();
        matches.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("listings read again %llu of 40\n", DesktopEntryIndex::generation() - readsBefore);
    std::printf("entries %lld\nfirst read %.1f ms\ncatalogue scan median %.2f ms\nrunning-application match median %.2f ms\n",
                qint64(first), firstMs, median(scans), median(matches));
    return first == 1000 ? 0 : 1;
}
