// The "Search Index" card under load, against a real file index on a temporary tree:
//  1. a rebuild of 10 roots: notifications, how many of them changed something, card updates and paint passes;
//     then 50 identical notifications, which must change and paint nothing;
//  2. opening a root with 5,000 indexed subfolders until its rows are painted (target: 50 ms or less).
//   QT_QPA_PLATFORM=offscreen build/bench/IndexStatus/IndexStatusTiming
// Exits non-zero when a limit is broken.
#include "CommandPalette/FileSearch/FileIndex.h"
#include "Halden/Settings/Files/IndexRootRow.h"
#include "Halden/Settings/Files/IndexStatusSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

// Counts paint events of the card and everything inside it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == m_root || m_root->isAncestorOf(w)) ++paints;
        }
        return false;
    }

private:
    QWidget* m_root;
};

// Lays out and paints what is pending now, without delivering other queued work (such as later notifications).
void flushLayoutAndPaint() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

void makeFiles(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/file%1.txt").arg(i));
        f.open(QIODevice::WriteOnly);
    }
}

bool rebuildRedraws(ConfigManager& config, const QString& base) {
    QStringList roots;
    for (int r = 0; r < 10; ++r) {
        roots << base + QStringLiteral("/root%1").arg(r);
        makeFiles(roots.last(), 1000 + r * 100);
    }
    auto index = std::make_shared<FileIndex>(FileIndex::Options{}); // posts from the main queue, as in the app
    QScrollArea page; // as in the pane
    page.setWidgetResizable(true);
    auto* card = new IndexStatusSection(config, IndexStatusSource::of(index));
    IndexStatusSection& section = *card;
    page.setWidget(card);
    page.resize(700, 800);
    page.show();
    QCoreApplication::processEvents();
    PaintCounter counter(&page);

    // Per notification: did the card change. Paint passes: turns of the event loop in which the card painted.
    int notifications = 0, withChange = 0, paintPasses = 0;
    int lastRenders = section.renderCount();
    auto context = std::make_unique<QObject>();
    NotificationCenter::shared().observe(Notifications::fileIndexStatusDidChange, context.get(), [&](const QVariantMap&) {
        ++notifications;
        withChange += section.renderCount() != lastRenders;
        lastRenders = section.renderCount();
    });
    const int rendersBefore = section.renderCount();
    QThreadPool::globalInstance()->start([index, roots] { index->rebuild(roots, {}, {}, {}); });
    QElapsedTimer wait;
    wait.start();
    const auto turn = [&] {
        const int before = counter.paints;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        paintPasses += counter.paints != before;
    };
    while ((index->isIndexing() || !index->lastUpdated() || section.state().isIndexing) && wait.elapsed() < 20000) turn();
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) turn();
    const int renders = section.renderCount() - rendersBefore;
    context.reset();

    const int paintsBefore = counter.paints, rendersIdle = section.renderCount();
    for (int i = 0; i < 50; ++i) {
        NotificationCenter::shared().post(Notifications::fileIndexStatusDidChange);
        QCoreApplication::processEvents();
    }
    const int idleUpdates = section.renderCount() - rendersIdle, idlePaints = counter.paints - paintsBefore;

    std::printf("rebuild of 10 roots: %d notifications, %d with a change, %d card updates, %d paint passes\n", notifications,
                withChange, renders, paintPasses);
    std::printf("50 identical notifications: %d card updates, %d paints\n", idleUpdates, idlePaints);
    // New rows may take one more pass when the scrolling page resizes the card after their first layout.
    return renders <= withChange && paintPasses <= withChange + 1 && idleUpdates == 0 && idlePaints == 0;
}

bool openLargeRoot(ConfigManager& config, const QString& base) {
    const QString root = base + QStringLiteral("/big");
    for (int i = 0; i < 5000; ++i) QDir().mkpath(root + QStringLiteral("/sub%1").arg(i, 4, 10, QLatin1Char('0')));
    auto index = std::make_shared<FileIndex>(FileIndex::Options{});
    index->rebuild({root}, {}, {}, {});
    // As in the pane: the card inside a scrolling page, so only the visible part is drawn.
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* section = new IndexStatusSection(config, IndexStatusSource::of(index));
    page.setWidget(section);
    page.resize(700, 800);
    page.show();
    QCoreApplication::processEvents();
    IndexRootRow* row = section->rootRow(root);
    if (!row) return false;

    QElapsedTimer timer;
    timer.start();
    row->chevron()->click();
    flushLayoutAndPaint(); // laid out and the visible rows drawn
    const qint64 ms = timer.elapsed();
    const qsizetype rows = row->subdirList() ? row->subdirList()->listModel()->rowCount() : 0;
    std::printf("opening a root with %lld subfolders: %lld ms (limit 50)\n", static_cast<long long>(rows), static_cast<long long>(ms));
    return rows == 5000 && ms <= 50;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ConfigManager config(dir.filePath("app"));
    const bool redraws = rebuildRedraws(config, dir.filePath("redraws"));
    const bool large = openLargeRoot(config, dir.filePath("large"));
    return redraws && large ? 0 : 1;
}
