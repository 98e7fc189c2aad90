#pragma once

#include "CommandPalette/PaletteModeProvider.h"

#include <functional>
#include <memory>
#include <optional>

class GitHubModule;

// The palette's GitHub mode: the repositories ranked by the words typed, the rows of other sources under the
// mode's trigger, or a repository action typed after its name ("gh app pull") on the repositories with a clone.
class GitHubPaletteMode : public PaletteModeProvider {
public:
    // The folder of a repository's local clone; none without one.
    using LocalPath = std::function<std::optional<QString>(const QString& repository)>;

    explicit GitHubPaletteMode(LocalPath localPath) : m_localPath(std::move(localPath)) {}

    FilterMode mode() const override { return FilterMode::github; }
    void search(const PaletteModeSearch& search) override;
    // Tab on a repository: its actions.
    bool tabOnRow(PaletteViewModel& palette, const CommandItem& row) override;

    // Installs the mode and a repository's actions (Tab on a repository row) of `module` on the palette.
    static void install(PaletteViewModel& palette, std::weak_ptr<GitHubModule> module);

private:
    std::optional<PaletteModeAnswer> inlineActions(const QList<CommandItem>& repos, const QString& query) const;

    LocalPath m_localPath;
};
