#pragma once

#include "Platform/DisplayUtility.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// A display utility in memory: found at `location` (none: not found), answering each command from `answers`
// (keyed by the arguments joined with blanks) or with `otherAnswer`; "no answer" is a failure of the command.
// Its reach is `reachAnswer`. Records every command. Safe from the client's worker threads.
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
    Answer run(const Location&, const QStringList& arguments) override {
        QMutexLocker lock(&mutex);
        commands.append(arguments);
        const QString key = arguments.join(QLatin1Char(' '));
        return answers.contains(key) ? answers.value(key) : otherAnswer;
    }
    Reach reach(const Location&) override {
        QMutexLocker lock(&mutex);
        ++reaches;
        return reachAnswer;
    }

    void rest() override {
        QMutexLocker lock(&mutex);
        ++rests;
    }
    int restCount() {
        QMutexLocker lock(&mutex);
        return rests;
    }
    int reachCount() {
        QMutexLocker lock(&mutex);
        return reaches;
    }

    static Answer noAnswer() { return failure(PlatformError::failed(QStringLiteral("Display tool"), QStringLiteral("it gave no answer"))); }
    static Answer notHere(const QString& feature, const QString& reason) {
        return failure(PlatformError::notAvailable(feature, reason));
    }

    void answer(const QString& command, std::optional<QString> text) {
        QMutexLocker lock(&mutex);
        answers.insert(command, text ? Answer(*text) : noAnswer());
    }
    void answerWith(const QString& command, Answer a) {
        QMutexLocker lock(&mutex);
        answers.insert(command, std::move(a));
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
    QHash<QString, Answer> answers;
    Answer otherAnswer = QString(); // a set that worked
    Reach reachAnswer = Reach::all();
    QList<QStringList> commands;
    int detections = 0;
    int reaches = 0;
    int rests = 0;
};
