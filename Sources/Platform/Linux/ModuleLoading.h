#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcModuleLoading)

// Backends whose libraries are heavy or act when they load live in modules of their own, loaded on first use.
namespace ModuleLoading {

// Where a module of this build is looked for: beside the executable, in ../lib/quorlin of an installed one, then
// where the build put it.
QStringList paths(const QString& fileName, const QString& builtAt);

// The object that the first loadable module of `paths` makes with its entry point `create`; none when no module
// loads (a missing module, a missing library under it).
template <class T>
std::unique_ptr<T> make(QLibrary& library, const QStringList& paths, const char* create) {
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) continue;
        library.setFileName(path);
        using Create = T* (*)();
        if (auto function = reinterpret_cast<Create>(library.resolve(create))) return std::unique_ptr<T>(function());
        qCWarning(lcModuleLoading).noquote() << "Could not load" << path << ":" << library.errorString();
    }
    return nullptr;
}

} // namespace ModuleLoading
