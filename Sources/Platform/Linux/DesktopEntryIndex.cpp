#include "Platform/Linux/DesktopEntryIndex.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The applications folders in precedence order (an earlier one wins for the same desktop id), each once.
QStringList applicationFolders() {
    QStringList folders;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        if (!folders.contains(folder)) folders.append(folder);
    return folders;
}

// A program installing entries writes several files in a row; a listing made within this time of the newest
// change is not kept, so that the next one reads again.
constexpr qint64 settleNs = 1'000'000'000;

struct FolderState {
    QCryptographicHash hash{QCryptographicHash::Sha1};
    qint64 newestChangeNs = 0; // status change times are set by the system, never copied from elsewhere
};

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Names, sizes and change times of every file below one applications folder (entries in subfolders have ids
// with "-"), in listing order; a missing folder adds nothing.
void addFolderState(const QByteArray& folder, FolderState& state, int depth) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    struct stat self {};
    if (::fstat(::dirfd(dir), &self) == 0) state.newestChangeNs = std::max(state.newestChangeNs, nanoseconds(self.st_ctim));
    QCryptographicHash& hash = state.hash;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), d->d_name, &st, 0) != 0) continue;
        hash.addData(QByteArrayView(d->d_name));
        const qint64 facts[] = {qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
                                qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec), qint64(st.st_ino)};
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(facts), sizeof facts));
        state.newestChangeNs = std::max(state.newestChangeNs, nanoseconds(st.st_ctim));
        if (S_ISDIR(st.st_mode) && depth < 4) addFolderState(folder + '/' + d->d_name, state, depth + 1);
    }
    ::closedir(dir);
}

// The folders' fingerprint; empty while a change is too recent to trust GIO's answer.
QByteArray foldersState() {
    FolderState state;
    state.hash.addData(qgetenv("XDG_DATA_HOME"));
    state.hash.addData(qgetenv("XDG_DATA_DIRS"));
    state.hash.addData(qgetenv("XDG_CURRENT_DESKTOP"));
    for (const QString& folder : applicationFolders()) {
        state.hash.addData(QFile::encodeName(folder));
        addFolderState(QFile::encodeName(folder), state, 0);
    }
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (nanoseconds(now) - state.newestChangeNs < settleNs) return {};
    return state.hash.result();
}

struct EntryFile {
    QString id;
    QByteArray path;
};

// Every "*.desktop" file below one folder, by name; a file in a subfolder has the subfolder names joined with "-"
// before its name as id ("kde/org.kde.foo.desktop" is "kde-org.kde.foo.desktop"). An id already taken by a
// folder of higher precedence is masked there, even when that entry is hidden or does not parse.
void addEntryFiles(const QString& folder, const QString& prefix, QSet<QString>& taken, QList<EntryFile>& files,
                   int depth) {
    const QFileInfoList found = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : found) {
        if (file.isDir()) {
            if (depth < 4) addEntryFiles(file.filePath(), prefix + file.fileName() + QLatin1Char('-'), taken, files, depth + 1);
            continue;
        }
        if (!file.fileName().endsWith(QLatin1String(".desktop"))) continue;
        const QString id = prefix + file.fileName();
        if (taken.contains(id)) continue;
        taken.insert(id);
        files.append({id, QFile::encodeName(file.filePath())});
    }
}

// One entry, as GIO's own listing reads it; nothing for a file that is no application or is hidden.
std::optional<DesktopEntryInfo> readEntry(const EntryFile& file) {
    // From a key file rather than the file name: GIO would look the file name up among every folder's entries,
    // under one lock, to find an id this index already knows.
    GKeyFile* keys = g_key_file_new();
    GDesktopAppInfo* desktop = g_key_file_load_from_file(keys, file.path.constData(), G_KEY_FILE_NONE, nullptr)
                                   ? g_desktop_app_info_new_from_keyfile(keys)
                                   : nullptr;
    g_key_file_unref(keys);
    if (!desktop) return std::nullopt;
    std::optional<DesktopEntryInfo> read;
    if (!g_desktop_app_info_get_is_hidden(desktop)) {
        GAppInfo* info = G_APP_INFO(desktop);
        DesktopEntryInfo e;
        e.id = file.id;
        e.name = text(g_app_info_get_name(info));
        gchar* icon = g_desktop_app_info_get_string(desktop, "Icon");
        e.iconName = text(icon);
        g_free(icon);
        e.startupWMClass = text(g_desktop_app_info_get_startup_wm_class(desktop));
        e.program = QFileInfo(text(g_app_info_get_executable(info))).fileName().toLower();
        e.categories = text(g_desktop_app_info_get_categories(desktop)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        e.genericName = text(g_desktop_app_info_get_generic_name(desktop)).trimmed();
        e.comment = text(g_app_info_get_description(info)).trimmed();
        e.shown = g_app_info_should_show(info);
        read = std::move(e);
    }
    g_object_unref(desktop);
    return read;
}

// One thread: parsing on several gained nothing, the threads waited on each other inside GIO.
QList<DesktopEntryInfo> readAll() {
    QSet<QString> taken;
    QList<EntryFile> files;
    for (const QString& folder : applicationFolders()) addEntryFiles(folder, {}, taken, files, 0);
    QList<DesktopEntryInfo> list;
    list.reserve(files.size());
    for (const EntryFile& file : files)
        if (std::optional<DesktopEntryInfo> e = readEntry(file)) list.append(std::move(*e));
    return list;
}

struct Cache {
    std::mutex mutex;
    QByteArray state;
    std::shared_ptr<const QList<DesktopEntryInfo>> entries;
    quint64 generation = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

namespace DesktopEntryIndex {

std::shared_ptr<const QList<DesktopEntryInfo>> entries() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const QByteArray now = foldersState();
    if (!c.entries || now.isEmpty() || now != c.state) {
        c.entries = std::make_shared<const QList<DesktopEntryInfo>>(readAll());
        c.state = now;
        ++c.generation;
    }
    return c.entries;
}

quint64 generation() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.generation;
}

} // namespace DesktopEntryIndex
