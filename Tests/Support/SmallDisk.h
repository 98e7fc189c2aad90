#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A small file system of its own (tmpfs) at a folder, for as long as it lives. Mounting needs a mount namespace of
// the process's own: run the test in a child under namespaceWrapper() (ChildTestRun::runsInOwnProcess).
class SmallDisk {
public:
    explicit SmallDisk(const QString& at, const QByteArray& size = "16m");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const char* error() const { return m_error; }

    // Writes into it until it takes no more.
    void fill();
    // Removes what fill() wrote.
    void free();
    // Mounts it again read-only, or writable; false (and error()) when that fails.
    bool setReadOnly(bool readOnly);

    // The command that runs a child in a user and mount namespace of its own, where it may mount a SmallDisk.
    static QStringList namespaceWrapper();
    // Why this machine cannot run a child so (no unshare, no user namespaces), or none.
    static std::optional<QString> namespacesUnavailable();

private:
    QString fillerPath() const;

    QByteArray m_at;
    QByteArray m_size;
    bool m_mounted = false;
    const char* m_error = "";
};
