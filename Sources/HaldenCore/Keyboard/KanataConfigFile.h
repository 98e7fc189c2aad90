#pragma once

#include "HaldenCore/Keyboard/KanataShell.h"
#include "Platform/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

struct KanataConfigError {
    enum class Kind { invalid, io, noBinary, conflict };
    Kind kind = Kind::io;
    QString message; // invalid: kanata's summary; io: the file system's description

    static KanataConfigError invalid(QString m) { return {Kind::invalid, std::move(m)}; }
    static KanataConfigError io(QString m) { return {Kind::io, std::move(m)}; }
    static KanataConfigError of(Kind kind) { return {kind, {}}; }
    QString description() const;
    bool operator==(const KanataConfigError&) const = default;
};

// kanata's layout file: checked by kanata before it is written, never written over somebody else's edit, backed
// up on request. Blocks while kanata or the file system works; any thread.
namespace KanataConfigFile {

inline constexpr auto backupKind = "Kanata";

// Checks `text` with kanata in a file of our own runtime folder (its relative includes made absolute against the
// target's folder, links resolved), refuses a target whose content is no longer `replacing`, keeps a backup when
// asked, then replaces the target atomically. The check file is removed on every path.
Result<void, KanataConfigError> save(const QString& text, const QString& path, const QString& replacing,
                                     const std::optional<QString>& binary, bool backup);
// None when kanata accepts the file; else the summary of its output. A check that cannot run or runs out of
// time fails.
std::optional<QString> check(const QString& path, const QString& binary,
                             std::chrono::milliseconds timeout = KanataShell::checkTimeout);
// The bytes of a layout file (or an included one): only a regular file of at most `maxFileBytes` is read, never a
// FIFO or a device in its place; else an io error with the reason.
Result<QByteArray, KanataConfigError> read(const QString& path);
// Layouts are typed by hand or made by the layout editor: tens of kilobytes.
inline constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
// The included files of the configuration, absolute as written or relative to its folder (links not resolved).
QStringList includes(const QString& path);
QStringList includePaths(const QString& text);
// The text with each relative include path made absolute against `folder` (and quoted); nothing else changes.
QString withAbsoluteIncludes(const QString& text, const QString& folder);
// Where check files are written: "<runtime folder>/quorlin", owner-only.
QString checkFolder();

} // namespace KanataConfigFile

// When the layout editor writes: one write at a time, the newest edit last.
struct KanataAutosave {
    QString savedText;
    std::optional<QString> unsavedText;
    bool isWriting = false;

    explicit KanataAutosave(QString saved = {}) : savedText(std::move(saved)) {}
    const QString& currentText() const { return unsavedText ? *unsavedText : savedText; }
    void update(const QString& text) { unsavedText = text; }
    // The text to write now, or none (nothing new, or a write under way).
    std::optional<QString> startWrite();
    void finishWrite(const QString& written, bool succeeded);
};
