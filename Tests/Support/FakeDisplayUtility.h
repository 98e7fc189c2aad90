#pragma once

#include "Platform/DisplayUtility.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// A display utility in memory: found at `location` (none: not found), answering each command from `answers`
// (keyed by the arguments joined with blanks) or with `otherAnswer`. Records every command. Safe from the
// client's worker threads.
class FakeDisplayUtility : public DisplayUtility {
public:
    explicit FakeDisplayUtility(std::optional<Location> at = Location{QStringLiteral("/fake/betterdisplaycli"),
                                                                      Transport::outsideTool})
        : location(std::move(at)) {}

    std::optional<Location> detect() override {
        QMutexLocker lock(&mutex);
        ++detections;
        return location;
    }
    std::optional<QString> run(const Location&, const QStringList& arguments) override {
        QMutexLocker lock(&mutex);
        commands.append(arguments);
        const QString key = arguments.join(QLatin1Char(' '));
        return answers.contains(key) ? answers.value(key) : otherAnswer;
    }

    void answer(const QString& command, std::optional<QString> text) {
        QMutexLocker lock(&mutex);
        answers.insert(command, std::move(text));
    }
    QList<QStringList> recorded() {
        QMutexLocker lock(&mutex);
        return commands;
    }
    void forget() {
        QMutexLocker lock(&mutex);
        commands.clear();
    }

    QMutex mutex;
    std::optional<Location> location;
    QHash<QString, std::optional<QString>> answers;
    std::optional<QString> otherAnswer = QString(); // a set that worked
    QList<QStringList> commands;
    int detections = 0;
};
