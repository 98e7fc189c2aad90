#pragma once

#include "CommandPalette/PaletteModeProvider.h"

struct ModuleRow;

// A filter mode that lists one module's own palette rows whose title or subtitle holds the text typed: those that
// hold it in their title first, each part in the module's order; while the module offers none, the row its module
// row gives for that.
class ModuleRowsPaletteMode : public PaletteModeProvider {
public:
    ModuleRowsPaletteMode(FilterMode mode, QString moduleId, CommandItem whenNone, QString rowNoun = {})
        : m_mode(mode), m_moduleId(std::move(moduleId)), m_whenNone(std::move(whenNone)), m_rowNoun(std::move(rowNoun)) {}

    FilterMode mode() const override { return m_mode; }
    void search(const PaletteModeSearch& search) override;

    // Installs the mode a module row asks for, if it asks for one of the palette's modes.
    static void install(PaletteViewModel& palette, const ModuleRow& row);

private:
    FilterMode m_mode;
    QString m_moduleId;
    CommandItem m_whenNone;
    QString m_rowNoun;
};
