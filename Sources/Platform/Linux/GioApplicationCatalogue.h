#pragma once

#include "Platform/ApplicationCatalogue.h"

// The XDG desktop entries through GIO's desktop application info: the entries the desktop shows in its menus,
// their localised names, icons and window classes; launching through the entry itself (no shell).
class GioApplicationCatalogue : public ApplicationCatalogue {
public:
    QList<InstalledApplication> applications() override;
    Result<void, PlatformError> launch(const QString& id) override;
};
