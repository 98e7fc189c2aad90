/*
 * Answers a palette search with the rows of one module, picked out of the palette's whole item
 * list by module id. With no such rows the answer explains their absence, with an empty query it
 * holds them all, and otherwise title hits come before subtitle hits. The static installer builds
 * the mode from a module row's settings and hands it to the palette.
 */
#include "CommandPalette/ModuleRowsPaletteMode.h"

#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Palette/ModuleRow.h"

void ModuleRowsPaletteMode::search(const PaletteModeSearch& search) {
    QList<CommandItem> all;
    for (const CommandItem& item : search.palette().allItems())
        if (item.moduleId == m_moduleId) all.append(item);
    // Tested before the query, so a module without rows gives its reason even while text is typed.
    if (all.isEmpty()) {
        PaletteModeAnswer why;
        if (const auto line = m_whyNone ? m_whyNone() : std::nullopt) why.emptyLine = *line;
        else why.rows = {m_whenNone};
        return search.answer(why);
    }
    const QString& q = search.query();
    if (q.isEmpty()) return search.answer({all});
    // A row the text names by its title is the one meant; rows that only mention it below follow ("bd night":
    // the Night profile, then every profile whose settings say Night Light).
    QList<CommandItem> byTitle, bySubtitle;
    // The else keeps a row that matches in both places out of the second list, so it is answered
    // once.
    for (const CommandItem& item : all) {
        if (item.title.contains(q, Qt::CaseInsensitive)) byTitle.append(item);
        else if (item.subtitle && item.subtitle->contains(q, Qt::CaseInsensitive)) bySubtitle.append(item);
    }
    PaletteModeAnswer answer(byTitle + bySubtitle);
    answer.emptyLine = PaletteModes::noMatchLine(q, m_rowNoun);
    search.answer(answer);
}

void ModuleRowsPaletteMode::install(PaletteViewModel& palette, const ModuleRow& row, const std::shared_ptr<HaldenModule>& module) {
    if (!row.paletteRows) return;
    const auto mode = FilterModes::fromKey(row.paletteRows->mode);
    if (!mode) return;
    WhyNone whyNone;
    // The closure holds the module weakly, so an installed mode does not keep it alive. Once it is
    // gone the closure gives nullopt and search() falls back to the whenNone row.
    if (row.paletteRows->whyNone && module)
        whyNone = [ask = row.paletteRows->whyNone, weak = std::weak_ptr<HaldenModule>(module)]() -> std::optional<QString> {
            const auto m = weak.lock();
            return m ? ask(*m) : std::nullopt;
        };
    palette.installModeProvider(std::make_shared<ModuleRowsPaletteMode>(*mode, row.id, row.paletteRows->whenNone,
                                                                        row.paletteRows->rowNoun, std::move(whyNone)));
}
