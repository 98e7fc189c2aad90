#pragma once

#include "Platform/ActiveWindowInfo.h"

#include <QSet>

// The focused window alone: what it is and which windows' programs own the primary selection.
class FakeFocusedWindow : public ActiveWindowInfo {
public:
    std::optional<ActiveWindow> window;
    QSet<quint64> primaryOwners;

    Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() override { return std::nullopt; }
    Result<void, PlatformError> observeActivation(QObject*, ActivationHandler) override { return {}; }
    std::optional<QString> focusedWindowTitle(qint64, int) override { return std::nullopt; }
    Result<std::optional<ActiveWindow>, PlatformError> activeWindow() override { return window; }
    bool ownsPrimarySelection(quint64 id) override { return primaryOwners.contains(id); }
};
