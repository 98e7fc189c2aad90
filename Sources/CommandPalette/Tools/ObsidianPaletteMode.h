#pragma once

#include "CommandPalette/PaletteModeProvider.h"
#include "HaldenCore/Sections/ObsidianConfig.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The vault as the Obsidian mode asks for it.
class PaletteObsidian {
public:
    virtual ~PaletteObsidian() = default;
    virtual bool isEnabled() const = 0;
    virtual bool cliAvailable() const = 0;
    virtual bool hasVaultFiles() const = 0;
    // The vault's name once one is found; none while no vault is set or registered.
    virtual std::optional<QString> vaultName() const { return std::nullopt; }
    virtual QList<CommandItem> filenameSearch(const QString& query) = 0;
    virtual QList<CommandItem> recentFiles(int limit) = 0;
    // Calls `done` on the main thread with the notes whose contents match.
    virtual void contentSearch(const QString& query, std::function<void(QList<CommandItem>)> done) = 0;
    virtual void createNewNote(const QString& title) = 0;
    virtual void quickCapture(const QString& text, std::function<void(bool)> done) = 0;
    virtual void captureToDaily(const QString& text, std::function<void(bool)> done) = 0;
};

// The palette's Obsidian mode: the recent notes, or the notes whose names match the text typed; with the
// Obsidian command line, the notes whose contents match follow a moment later below them. Ctrl+Return captures
// the text typed (to the quick note or the daily note, as configured), Shift+Return makes a note of that name.
class ObsidianPaletteMode : public PaletteModeProvider {
public:
    static constexpr int contentSearchDelayMs = 400;

    explicit ObsidianPaletteMode(std::shared_ptr<PaletteObsidian> vault) : m_vault(std::move(vault)) {}

    FilterMode mode() const override { return FilterMode::of(ObsidianConfig::paletteEntry()); }
    void search(const PaletteModeSearch& search) override;
    bool runTypedText(const PaletteViewModel& palette, const QString& text, Qt::KeyboardModifiers modifiers,
                      const PaletteModeKeys& keys) override;

    static void install(PaletteViewModel& palette, std::shared_ptr<PaletteObsidian> vault);

private:
    void searchContents(const PaletteModeSearch& search, const QList<CommandItem>& nameRows);
    // Why the mode has no notes to search at all; empty when it has.
    QString whyNoNotes() const;
    static QString noNoteLine(const QString& query);

    std::shared_ptr<PaletteObsidian> m_vault;
};
