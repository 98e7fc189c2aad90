#pragma once

#include "CommandPalette/PaletteModeProvider.h"

#include <functional>
#include <memory>
#include <optional>

class HaldenModule;
struct ModuleRow;

// A filter mode that lists one module's own palette rows whose title or subtitle holds the text typed: those that
// hold it in their title first, each part in the module's order; while the module offers none, the line that says
// why when it knows, else the row its module row gives for that.
class ModuleRowsPaletteMode : public PaletteModeProvider {
public:
    using WhyNone = std::function<std::optional<QString>()>;
    ModuleRowsPaletteMode(FilterMode mode, QString moduleId, CommandItem whenNone, QString rowNoun = {}, WhyNone whyNone = {})
        : m_mode(mode), m_moduleId(std::move(moduleId)), m_whenNone(std::move(whenNone)), m_rowNoun(std::move(rowNoun)),
          m_whyNone(std::move(whyNone)) {}

    FilterMode mode() const override { return m_mode; }
    void search(const PaletteModeSearch& search) override;

    // Installs the mode a module row asks for, if it asks for one of the palette's modes; `module`, the row's
    // module while it lives, tells why it offers none.
    static void install(PaletteViewModel& palette, const ModuleRow& row, const std::shared_ptr<HaldenModule>& module = nullptr);

private:
    FilterMode m_mode;
    QString m_moduleId;
    CommandItem m_whenNone;
    QString m_rowNoun;
    WhyNone m_whyNone;
};
