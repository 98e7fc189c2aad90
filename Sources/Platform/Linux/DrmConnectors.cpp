/*
 * Compares the first bytes of each connector's EDID, in name order, and returns the first match.
 */
#include "Platform/Linux/DrmConnectors.h"

#include <QDir>
#include <QFile>

QString drmConnectorForEdid(const QString& drmRoot, const QByteArray& edid) {
    const QDir root(drmRoot);
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(root.filePath(entry + QStringLiteral("/edid")));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray stored = file.read(edid.size());
        // A connector's empty read would equal an empty `edid`, so an empty one matches nothing.
        if (edid.isEmpty() || stored != edid) continue;
        // "card0-DP-1" hangs on the connector "DP-1".
        const qsizetype dash = entry.indexOf(QLatin1Char('-'));
        return dash < 0 ? entry : entry.mid(dash + 1);
    }
    return {};
}
