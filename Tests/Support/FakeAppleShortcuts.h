#pragma once

#include "Platform/AppleShortcuts.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <optional>

// The shortcuts tool as the test tells it to answer; `gate` (when set) holds each listing until released.
class FakeAppleShortcuts : public AppleShortcuts {
public:
    bool isAvailable() const override { return available; }
    bool available = true;
    Result<QString, PlatformError> listOutput() override {
        if (gate) gate->acquire();
        QMutexLocker lock(&mutex);
        ++listings;
        if (listError) return failure(*listError);
        return output;
    }
    Result<void, PlatformError> run(const QString& identifier) override {
        QMutexLocker lock(&mutex);
        ran.append(identifier);
        if (runError) return failure(*runError);
        return {};
    }

    QMutex mutex;
    QString output;
    std::optional<PlatformError> listError, runError;
    QSemaphore* gate = nullptr;
    int listings = 0;
    QStringList ran;
};
