/*
 * Finds which desktop's settings program is installed, reads a panel's search words from its
 * desktop entry and starts the program at a panel. Nothing is cached: each call looks for the
 * programs again through application() and program(). Every lookup and start goes through the
 * functions and folders in Options, so they can be replaced together.
 */
#include "Platform/Linux/XdgDesktopSettings.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString feature = QStringLiteral("The desktop's Settings application");
}

XdgDesktopSettings::Options XdgDesktopSettings::Options::standard() {
    Options o;
    o.applicationFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    o.findExecutable = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    o.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return o;
}

XdgDesktopSettings::XdgDesktopSettings(Options options) : m_options(std::move(options)) {}

QString XdgDesktopSettings::program(Application application) const {
    switch (application) {
    case Application::gnome: return m_options.findExecutable(QStringLiteral("gnome-control-center"));
    case Application::kde: return m_options.findExecutable(QStringLiteral("systemsettings"));
    case Application::none: return {};
    }
    return {};
}

// GNOME wins when both programs are installed, whichever desktop is running.
DesktopSettings::Application XdgDesktopSettings::application() {
    if (!program(Application::gnome).isEmpty()) return Application::gnome;
    if (!program(Application::kde).isEmpty()) return Application::kde;
    return Application::none;
}

// None means no settings program, no panel name or no entry for the panel; an empty list means the
// entry exists but gave no keywords. On GNOME "sound" is looked up as "gnome-sound-panel.desktop",
// on KDE as "kcm_sound.desktop".
std::optional<QStringList> XdgDesktopSettings::panelKeywords(const QString& panel) {
    const Application app = application();
    if (app == Application::none || panel.isEmpty()) return std::nullopt;
    const QString fileName = app == Application::gnome ? QStringLiteral("gnome-%1-panel.desktop").arg(panel)
                                                       : QStringLiteral("kcm_%1.desktop").arg(panel);
    for (const QString& folder : m_options.applicationFolders) {
        const QString path = folder + QLatin1Char('/') + fileName;
        // The first folder that has the file decides; later ones are not consulted, even if GLib
        // cannot load this entry.
        if (!QFile::exists(path)) continue;
        QStringList keywords;
        if (GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData())) {
            // The words belong to `info`, so they are copied before it is released. The array ends
            // with a null pointer.
            if (const char* const* words = g_desktop_app_info_get_keywords(info))
                for (; *words; ++words) keywords << QString::fromUtf8(*words);
            g_object_unref(info);
        }
        return keywords;
    }
    return std::nullopt;
}

Result<void, PlatformError> XdgDesktopSettings::openPanel(const QString& panel) {
    const Application app = application();
    const QString executable = program(app);
    // Also covers Application::none, for which program() returns an empty string.
    if (executable.isEmpty()) return failure(PlatformError::notAvailable(feature));
    QStringList arguments;
    // Without a panel the program starts with no arguments. "sound" is passed as "sound" to GNOME
    // and as "kcm_sound" to KDE.
    if (!panel.isEmpty()) arguments << (app == Application::kde ? QStringLiteral("kcm_") + panel : panel);
    if (!m_options.startDetached(executable, arguments)) return failure(PlatformError::failed(feature, executable));
    return {};
}
