/*
 * Small helpers for tests: an application folder override that lasts as long as its object, plain
 * file access, and polling that keeps Qt events running.
 */
#include "Support/TestFolders.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

TemporaryAppFolder::TemporaryAppFolder() { AppPaths::setApplicationFolderOverride(m_dir.path()); }

// This body runs before m_dir's destructor deletes the folder.
TemporaryAppFolder::~TemporaryAppFolder() { AppPaths::setApplicationFolderOverride({}); }

QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

int fileMode(const QString& path) {
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}
