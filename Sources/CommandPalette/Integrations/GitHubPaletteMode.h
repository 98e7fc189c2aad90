#pragma once

#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "CommandPalette/PaletteModeProvider.h"
#include "HaldenCore/Sections/GitHubConfig.h"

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
    // A repository's action rows.
    using SubCommands = std::function<QList<CommandItem>(const QString& repository)>;
    // Where the repositories come from: whether a fetch runs, and why the last one failed.
    struct Fetching {
        bool running = false;
        std::optional<FetchProblem> problem;
    };
    using FetchState = std::function<Fetching()>;

    explicit GitHubPaletteMode(LocalPath localPath, SubCommands subCommands = {}, FetchState fetchState = {})
        : m_localPath(std::move(localPath)), m_subCommands(std::move(subCommands)), m_fetchState(std::move(fetchState)) {}

    FilterMode mode() const override { return FilterMode::of(GitHubConfig::paletteEntry()); }
    std::optional<ShortcutHelp> shortcutHelp() const override { return ShortcutHelp{QStringLiteral("GitHub Shortcuts"), shortcuts()}; }
    static const QList<PaletteShortcuts::ShortcutEntry>& shortcuts();
    // The repositories (web rows) are commands too.
    std::optional<QString> commandRowsModule() const override;
    void search(const PaletteModeSearch& search) override;
    // Tab on a repository: its actions.
    bool tabOnRow(PaletteViewModel& palette, const CommandItem& row) override;
    // "Git Commit & Push": the commit message view.
    bool runRow(PaletteViewModel& palette, const CommandItem& row) override;

    // Installs the mode, with the clones and repository actions of `module`, on the palette.
    static void install(PaletteViewModel& palette, std::weak_ptr<GitHubModule> module);

private:
    std::optional<PaletteModeAnswer> inlineActions(const QList<CommandItem>& repos, const QString& query) const;
    // The line of an empty list: a failed fetch first, whatever was typed.
    QString emptyLine(bool anyRepository, const QString& query) const;

    LocalPath m_localPath;
    SubCommands m_subCommands;
    FetchState m_fetchState;
};
