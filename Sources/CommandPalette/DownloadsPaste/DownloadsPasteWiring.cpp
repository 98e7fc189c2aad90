#include "CommandPalette/DownloadsPaste/DownloadsPasteWiring.h"

#include "CommandPalette/DownloadsPaste/DownloadsPasteModule.h"
#include "HaldenCore/Palette/ActionPayload.h"

namespace DownloadsPasteWiring {

ModuleRow row() {
    ModuleRow r{DownloadsPasteModule::moduleId, QStringLiteral("Downloads Paste"), ModuleRow::EnabledSource::keepsOwn};
    r.make = []() -> std::shared_ptr<HaldenModule> {
        return std::make_shared<DownloadsPasteModule>(DownloadsPasteModule::Services::standard());
    };
    r.route = [](ModuleShell&, const std::shared_ptr<HaldenModule>& m, const QString& actionId) {
        const auto downloads = std::dynamic_pointer_cast<DownloadsPasteModule>(m);
        if (!downloads) return;
        using ActionPayload::after;
        if (auto path = after(actionId, QStringLiteral("downloads.copy."))) downloads->copyDownloadToClipboard(*path, false);
        else if (auto path = after(actionId, QStringLiteral("downloads.copyPath."))) downloads->copyDownloadToClipboard(*path, true);
        else downloads->handleShortcut(actionId);
    };
    return r;
}

} // namespace DownloadsPasteWiring
