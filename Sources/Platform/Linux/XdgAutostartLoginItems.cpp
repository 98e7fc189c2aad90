/*
 * Keeps the login item as one desktop entry file: registering writes it, unregistering removes it,
 * and status() reads it anew on each call. The object holds only the executable and the parts of
 * the path, so changes made to the file by others show at once.
 */
#include "Platform/Linux/XdgAutostartLoginItems.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const QString feature = QStringLiteral("Launch at login");
}

XdgAutostartLoginItems::XdgAutostartLoginItems(QString executable, QString autostartFolder, QString entryName)
    : m_executable(std::move(executable)), m_folder(std::move(autostartFolder)), m_name(std::move(entryName)) {
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItems::entryPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".desktop"); }

// Returns a path without special characters as it is, else puts it in double quotes. "/opt/a b"
// only gains the quotes, and "/opt/50%" becomes "/opt/50%%" within them. In "/opt/a$b" the dollar
// sign first gets one backslash, which the last step doubles, so two stand before it in the file.
QString XdgAutostartLoginItems::quotedExec(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); }) && !path.contains(QLatin1Char('%')))
        return path;
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        // These four keep a special meaning even inside double quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A literal percent sign is written twice in Exec; backslashes are escaped once more by the string rules.
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%")).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// A missing or unreadable file counts as not registered. An entry that exists can still be
// switched off by either of the two lines below, wherever it stands in the file.
LoginItems::Status XdgAutostartLoginItems::status() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return Status::notRegistered;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("Hidden=true") || trimmed == QLatin1String("X-GNOME-Autostart-enabled=false"))
            return Status::notRegistered;
    }
    return Status::enabled;
}

Result<void, PlatformError> XdgAutostartLoginItems::registerApplication() {
    if (m_executable.isEmpty()) return failure(PlatformError::failed(feature, QStringLiteral("No executable path.")));
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(m_folder)) return failure(PlatformError::failed(feature, QStringLiteral("Cannot create %1.").arg(m_folder)));
    // The whole entry is written again, so registering also switches on an entry that had been
    // disabled.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorlin\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\nHidden=false\nNoDisplay=false\n")
                              .arg(quotedExec(m_executable));
    // Read by the desktop's session: a new entry gets the usual mode.
    if (auto written = AtomicFile::write(entryPath(), entry.toUtf8(), AtomicFile::Mode::keepElseDefault); !written)
        return failure(PlatformError::failed(feature, written.error()));
    return {};
}

Result<void, PlatformError> XdgAutostartLoginItems::unregisterApplication() {
    QFile file(entryPath());
    // No entry to remove counts as success, so the call can be repeated.
    if (file.exists() && !file.remove()) return failure(PlatformError::failed(feature, file.errorString()));
    return {};
}
