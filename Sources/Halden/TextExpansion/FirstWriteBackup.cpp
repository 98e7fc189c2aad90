/*
 * Holds a file's first write back until a worker has saved a backup, then lets later writes
 * through at once.
 */
#include "Halden/TextExpansion/FirstWriteBackup.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Services/ConfigBackup.h"

#include <optional>

void FirstWriteBackup::thenWrite(const QString& path, std::function<void()> write, std::function<void(const QString&)> failed) {
    if (m_taken) return write();
    runOnWorker<std::optional<QString>>(
        m_owner,
        [path]() -> std::optional<QString> {
            if (const auto saved = ConfigBackup::save(path, QStringLiteral("Espanso")); !saved) return saved.error().description();
            return std::nullopt;
        },
        [this, write = std::move(write), failed = std::move(failed)](std::optional<QString> failure) {
            if (failure) return failed(*failure);
            // Set only after a successful save, so a failed backup is tried again on the next
            // call.
            m_taken = true;
            write();
        });
}
