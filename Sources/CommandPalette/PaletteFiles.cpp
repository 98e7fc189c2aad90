#include "CommandPalette/PaletteFiles.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/AtomicFile.h"

#include <QFileInfo>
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
    return AtomicFile::write(path, bytes).has_value();
}

void runSerially(std::function<void()> work) { writer().start(std::move(work)); }

void waitForWrites() { writer().waitForDone(); }

} // namespace PaletteFiles
