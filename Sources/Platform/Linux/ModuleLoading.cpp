#include "Platform/Linux/ModuleLoading.h"

Q_LOGGING_CATEGORY(lcModuleLoading, "com.quorlin.Platform.ModuleLoading")

QStringList ModuleLoading::paths(const QString& fileName, const QString& builtAt) {
    QStringList out;
    if (QCoreApplication::instance()) out << QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    out << builtAt;
    return out;
}
