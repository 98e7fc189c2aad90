/*
 * Answers a search in the WhatsApp mode from the rows the palette already holds, picking them by
 * module id. It looks for names containing the text first and turns to fuzzy matching only when
 * there are none.
 */
#include "CommandPalette/Tools/WhatsAppPaletteMode.h"

#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Palette/ModuleRow.h"

void WhatsAppPaletteMode::search(const PaletteModeSearch& search) {
    const PaletteViewModel& palette = search.palette();
    const QString& q = search.query();
    if (!palette.config().whatsapp.enabled) {
        search.answer({{settingsHintRow(QStringLiteral("whatsapp.enable.settings"), QStringLiteral("Enable WhatsApp Integration"),
                                                   QStringLiteral("Open Settings → Advanced and enable WhatsApp Integration"),
                                                   QStringLiteral("message.fill"))}});
        // While the integration is off the settings row is the whole answer; no contacts are
        // looked up.
        return;
    }
    QList<CommandItem> contacts;
    for (const CommandItem& item : palette.allItems())
        if (item.moduleId == QLatin1String("whatsapp")) contacts.append(item);
    QList<PaletteModes::Scored> scored;
    const QString lowered = q.toLower();
    // Names holding the text all get the same match score, so only frecency tells them apart:
    // "ann" finds both "Anna" and "Joanna", whatever the position of the match.
    for (const CommandItem& c : contacts)
        if (q.isEmpty() || c.title.toLower().contains(lowered)) scored.append({c, {0, 0, 0, palette.frecency(c.id)}});
    if (scored.isEmpty() && !q.isEmpty()) {
        for (const CommandItem& c : contacts) {
            bool matched = false;
            const int s = PaletteModes::titleScore(q, c, &matched);
            // Here match quality counts too, so the fuzzy score is added to the frecency.
            if (matched) scored.append({c, {s, 0, 0, s + palette.frecency(c.id)}});
        }
    }
    PaletteModeAnswer answer(PaletteModes::ordered(scored));
    // An empty contact list points to the settings; a list without a match names the text typed.
    answer.emptyLine = contacts.isEmpty() ? QStringLiteral("No WhatsApp contacts yet. Add them in Settings > WhatsApp.")
                                          : PaletteModes::noMatchLine(q, QStringLiteral("contact"));
    search.answer(answer);
}

bool WhatsAppPaletteMode::tabOnRow(PaletteViewModel& palette, const CommandItem& row) {
    if (row.moduleId != QLatin1String("whatsapp")) return false;
    palette.enterMode(FilterMode::of(WhatsAppConfig::paletteEntry()), row.title);
    return true;
}

void WhatsAppPaletteMode::install(PaletteViewModel& palette) { palette.installModeProvider(std::make_shared<WhatsAppPaletteMode>()); }
