#pragma once

#include "Platform/DesktopSearch.h"

// Desktop search engines run only in some desktops; none is relied on here.
class UnavailableDesktopSearch : public DesktopSearch {
public:
    Result<std::unique_ptr<DesktopSearchRun>, PlatformError>
    start(const DesktopSearchQuery&, std::function<void(const QStringList&)>) override {
        return failure(PlatformError::notAvailable(QStringLiteral("Desktop search")));
    }
};
