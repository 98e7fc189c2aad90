#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct KeyboardFileTime {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const KeyboardFileTime&) const = default;
};

// Who a file is, so that watchers notice a change: replacing, rewriting, touching or re-permissioning it changes
// at least one of inode, size, modified and changed. The four are all absent when the file cannot be examined.
struct KeyboardFileIdentity {
    QString path;         // standardised ("." and ".." removed), links kept
    QString resolvedPath; // links resolved
    std::optional<qint64> size;
    std::optional<quint64> inode;
    std::optional<KeyboardFileTime> modified;
    std::optional<KeyboardFileTime> changed;

    explicit KeyboardFileIdentity(const QString& location);
    KeyboardFileIdentity() = default;

    // A text that differs whenever the identity differs (for use as a cache key).
    QByteArray key() const;
    bool operator==(const KeyboardFileIdentity&) const = default;
};

// The path with symbolic links resolved as far as they exist (a file that does not exist yet keeps its name).
QString keyboardResolvedPath(const QString& path);
