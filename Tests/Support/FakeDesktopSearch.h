#pragma once

#include "Platform/DesktopSearch.h"

#include <QList>

#include <memory>

// Desktop search told by the test: records each start and finishes runs when told to.
class FakeDesktopSearch : public DesktopSearch {
public:
    struct Run {
        DesktopSearchQuery query;
        std::function<void(const QStringList&)> gathered;
        bool alive = true;
    };

    Result<std::unique_ptr<DesktopSearchRun>, PlatformError>
    start(const DesktopSearchQuery& query, std::function<void(const QStringList&)> gathered) override {
        if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Desktop search")));
        auto run = std::make_shared<Run>(Run{query, std::move(gathered)});
        runs.append(run);
        struct Handle : DesktopSearchRun {
            std::shared_ptr<Run> run;
            ~Handle() override { run->alive = false; }
        };
        auto handle = std::make_unique<Handle>();
        handle->run = run;
        return std::unique_ptr<DesktopSearchRun>(std::move(handle));
    }

    // Finishes gathering of run `i` (stopped runs stay silent, as the real one).
    void finish(qsizetype i, const QStringList& paths) {
        if (runs[i]->alive) runs[i]->gathered(paths);
    }
    int liveRuns() const {
        int n = 0;
        for (const auto& r : runs) n += r->alive ? 1 : 0;
        return n;
    }

    bool unavailable = false;
    QList<std::shared_ptr<Run>> runs;
};
