#include "Platform/Linux/ModuleLoading.h"

Q_LOGGING_CATEGORY(lcModuleLoading, "com.quorlin.Platform.ModuleLoading")

QStringList ModuleLoading::paths(const QString& fileName, const QString& builtAt) {
    QStringList out;
    if (QCoreApplication::instance()) {
        const QString folder = QCoreApplication::applicationDirPath();
        out << folder + QLatin1Char('/') + fileName << folder + QStringLiteral("/../lib/quorlin/") + fileName;
    }
    out << builtAt;
    return out;
}
