#pragma once

#include <QString>

#include <functional>

class QObject;

// One backup of an Espanso file, taken before its owner's first write there. A member of its owner: nothing runs
// after the owner is gone.
class FirstWriteBackup {
public:
    explicit FirstWriteBackup(QObject* owner) : m_owner(owner) {}

    // Runs `write` once `path` has its backup, taken on a worker before the first write only. A backup that fails
    // hands its reason to `failed`, and nothing is written.
    void thenWrite(const QString& path, std::function<void()> write, std::function<void(const QString&)> failed);

private:
    QObject* m_owner;
    bool m_taken = false;
};
