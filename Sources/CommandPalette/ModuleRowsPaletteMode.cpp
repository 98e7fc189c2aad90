#include "CommandPalette/ModuleRowsPaletteMode.h"

#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Palette/ModuleRow.h"

void ModuleRowsPaletteMode::search(const PaletteModeSearch& search) {
    QList<CommandItem> all;
    for (const CommandItem& item : search.palette().allItems())
        if (item.moduleId == m_moduleId) all.append(item);
    if (all.isEmpty()) return search.answer({{m_whenNone}});
    const QString& q = search.query();
    QList<CommandItem> rows;
    for (const CommandItem& item : all) {
        const QString& text = item.subtitle ? *item.subtitle : item.title;
        if (q.isEmpty() || item.title.contains(q, Qt::CaseInsensitive) || text.contains(q, Qt::CaseInsensitive)) rows.append(item);
    }
    search.answer({rows});
}

void ModuleRowsPaletteMode::install(PaletteViewModel& palette, const ModuleRow& row) {
    if (!row.paletteRows) return;
    if (const auto mode = FilterModes::fromKey(row.paletteRows->mode))
        palette.installModeProvider(std::make_shared<ModuleRowsPaletteMode>(*mode, row.id, row.paletteRows->whenNone));
}
