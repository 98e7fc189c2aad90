#pragma once

#include "BetterDisplayIntegration/CommandLineDisplayUtility.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// The fake display tool (Support/fake-betterdisplaycli) installed in a folder of the test's own: `install`
// puts a copy at a path below that folder, `answer` scripts what a command prints, `calls` reads back every
// command's arguments in order. Test executables only (needs QUORLIN_TEST_SOURCE_DIR).
class FakeDisplayTool {
public:
    // The folder's path for `relative` ("bin/betterdisplaycli").
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Copies the tool to `relative` and makes it executable; all copies share one call log and answer table.
    QString install(const QString& relative = QStringLiteral("bin/betterdisplaycli")) {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/Support/fake-betterdisplaycli"), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Log and answers live beside the first copy; later copies link to them.
        for (const char* name : {"calls.jsonl", "answers.json"}) {
            const QString shared = m_dir.filePath(QLatin1String(name));
            const QString local = QFileInfo(target).dir().filePath(QLatin1String(name));
            if (local != shared && !QFileInfo::exists(local)) QFile::link(shared, local);
        }
        if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("answers.json")))) writeAnswers();
        return target;
    }

    // What the command (its arguments joined with blanks) prints, and how.
    void answer(const QString& command, const QString& out, double sleepSeconds = 0, int status = 0) {
        QJsonObject a{{"out", out}, {"status", status}};
        if (sleepSeconds > 0) a.insert("sleep", sleepSeconds);
        m_answers.insert(command, a);
        writeAnswers();
    }
    void answerBytes(const QString& command, const QByteArray& bytes) {
        m_answers.insert(command, QJsonObject{{"hex", QString::fromLatin1(bytes.toHex())}});
        writeAnswers();
    }

    QList<QStringList> calls() const {
        QFile log(m_dir.filePath(QStringLiteral("calls.jsonl")));
        if (!log.open(QIODevice::ReadOnly)) return {};
        QList<QStringList> all;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            QStringList arguments;
            for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) arguments << v.toString();
            all << arguments;
        }
        return all;
    }

    // A command-line utility that looks only inside this folder: the candidates given, then "bin" as the path.
    std::shared_ptr<CommandLineDisplayUtility> utility(const QStringList& candidates = {}, int timeoutMs = 10000) const {
        CommandLineDisplayUtility::Options o;
        for (const QString& c : candidates) o.candidates << path(c);
        o.searchPath = {path(QStringLiteral("bin"))};
        o.timeoutMs = timeoutMs;
        return std::make_shared<CommandLineDisplayUtility>(o);
    }

private:
    void writeAnswers() {
        QFile f(m_dir.filePath(QStringLiteral("answers.json")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(m_answers).toJson());
    }

    QTemporaryDir m_dir;
    QJsonObject m_answers;
};
