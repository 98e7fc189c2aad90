#include "CommandPalette/PaletteFiles.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

namespace PaletteFiles {
namespace {
QThreadPool& writer() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}
} // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    AppPaths::makeOwnerOnlyPath(QFileInfo(path).absolutePath());
    const bool created = !QFileInfo::exists(path);
    QSaveFile file(path); // keeps the mode of the file it replaces
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (created) file.setPermissions(AppPaths::ownerOnlyFile);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void runSerially(std::function<void()> work) { writer().start(std::move(work)); }

void waitForWrites() { writer().waitForDone(); }

} // namespace PaletteFiles
