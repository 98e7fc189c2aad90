#pragma once

#include <QByteArray>
#include <QString>

// The connector name ("DP-1") of the DRM connector below `drmRoot` whose EDID begins with `edid`; empty when none
// does.
QString drmConnectorForEdid(const QString& drmRoot, const QByteArray& edid);
