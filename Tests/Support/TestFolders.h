#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A temporary application folder for one test; the shared AppPaths point at it while it lives.
class TemporaryAppFolder {
public:
    TemporaryAppFolder();
    ~TemporaryAppFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Reads a whole file; empty when missing.
QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);
// The permission bits of a file (0600); -1 when it is missing.
int fileMode(const QString& path);

// Spins the event loop until `condition` holds or `timeoutMs` passes; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
