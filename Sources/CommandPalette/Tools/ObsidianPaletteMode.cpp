/*
 * Answers the palette's note searches from a PaletteObsidian and sends text typed there to the
 * vault. A typed query can be answered twice: at once with the matches by file name, then, if the
 * command line is available and the text has rested, with the matches by content added below. The
 * delayed steps hold their own copies of the search, the rows and the vault pointer, so they do
 * not depend on this object still existing.
 */
#include "CommandPalette/Tools/ObsidianPaletteMode.h"

#include "CommandPalette/PaletteViewModel.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

void ObsidianPaletteMode::search(const PaletteModeSearch& search) {
    const PaletteViewModel& palette = search.palette();
    const QString& q = search.query();
    if (const QString why = whyNoNotes(); !why.isEmpty()) {
        PaletteModeAnswer answer;
        answer.emptyLine = why;
        return search.answer(answer);
    }
    QList<PaletteModes::Scored> scored;
    if (q.isEmpty()) {
        // With nothing typed there is no title to score, so the frecency value alone tells the
        // notes apart.
        for (const CommandItem& note : m_vault->recentFiles(20)) scored.append({note, {0, 0, 0, palette.frecency(note.id)}});
        return search.answer({PaletteModes::ordered(scored)});
    }
    for (const CommandItem& note : m_vault->filenameSearch(q)) {
        const int s = PaletteModes::titleScore(q, note);
        // Title score and frecency are added for the last number: 80 and 5 give {80, 0, 0, 85}.
        scored.append({note, {s, 0, 0, s + palette.frecency(note.id)}});
    }
    PaletteModeAnswer answer(PaletteModes::ordered(scored));
    const bool contents = m_vault->cliAvailable();
    // While the contents are still to be searched, the line says so; the final "no match" wording
    // then comes with the second answer.
    answer.emptyLine = contents ? QStringLiteral("Searching the notes for \"%1\"…").arg(q.trimmed()) : noNoteLine(q);
    search.answer(answer);
    if (contents) searchContents(search, answer.rows);
}

// An empty string means that there are notes to search. The off state is tested first, so a
// switched-off integration is named as the reason even if notes are still indexed.
QString ObsidianPaletteMode::whyNoNotes() const {
    if (!m_vault->isEnabled()) return QStringLiteral("Obsidian is off. Install it in Settings > Integration Store.");
    if (m_vault->hasVaultFiles()) return {};
    if (const auto name = m_vault->vaultName()) return QStringLiteral("The vault \"%1\" holds no notes yet.").arg(*name);
    return QStringLiteral("Set the Obsidian vault in Settings > Obsidian.");
}

QString ObsidianPaletteMode::noNoteLine(const QString& query) { return PaletteModes::noMatchLine(query, QStringLiteral("note")); }

// Asked only once the text has rested; the contents' notes join below the name matches, each note once.
void ObsidianPaletteMode::searchContents(const PaletteModeSearch& search, const QList<CommandItem>& nameRows) {
    const std::shared_ptr<PaletteObsidian> vault = m_vault;
    // The palette is the timer's context, so the call is dropped if the palette is destroyed
    // during the delay.
    QTimer::singleShot(contentSearchDelayMs, &search.palette(), [vault, search, nameRows] {
        // If the query has changed during the delay, the command line is not started for the old
        // text.
        if (!search.isCurrent()) return;
        vault->contentSearch(search.query(), [search, nameRows](QList<CommandItem> hits) {
            QList<CommandItem> rows = nameRows;
            QSet<QString> shown;
            for (const CommandItem& row : nameRows)
                if (row.filePath) shown.insert(QFileInfo(*row.filePath).absoluteFilePath());
            for (const CommandItem& hit : hits) {
                const QString path = hit.filePath ? QFileInfo(*hit.filePath).absoluteFilePath() : QString();
                if (!path.isEmpty() && shown.contains(path)) continue;
                // Also catches a note that the content search lists twice. A hit without a path
                // cannot be compared and is kept.
                if (!path.isEmpty()) shown.insert(path);
                rows.append(hit);
            }
            PaletteModeAnswer answer(rows);
            // A failed content search delivers no hits, so this answer repeats the name matches
            // and replaces the waiting line.
            answer.emptyLine = noNoteLine(search.query());
            search.answer(answer);
        });
    });
}

bool ObsidianPaletteMode::runTypedText(const PaletteViewModel& palette, const QString& text, Qt::KeyboardModifiers modifiers,
                                       const PaletteModeKeys& keys) {
    // Compares the whole modifier set, so Ctrl with Shift matches neither branch and returns
    // false, meaning the text was not handled here.
    if (modifiers == Qt::ControlModifier) {
        const bool quickNote = palette.config().obsidian.quickCaptureMode == ObsidianConfig::QuickCaptureMode::quickNote;
        keys.dismiss();
        // showSuccess is copied into the callback, because `keys` is a reference and the capture
        // may end after this method has returned.
        auto done = [show = keys.showSuccess](bool ok) { show(ok ? QStringLiteral("Captured") : QStringLiteral("Capture failed")); };
        if (quickNote) m_vault->quickCapture(text, done);
        else m_vault->captureToDaily(text, done);
        return true;
    }
    if (modifiers == Qt::ShiftModifier) {
        m_vault->createNewNote(text);
        keys.showSuccess(QStringLiteral("Note created: ") + text);
        keys.dismiss();
        return true;
    }
    return false;
}

void ObsidianPaletteMode::install(PaletteViewModel& palette, std::shared_ptr<PaletteObsidian> vault) {
    // Without a vault no provider is installed, so the methods above can use m_vault without a
    // null test.
    if (vault) palette.installModeProvider(std::make_shared<ObsidianPaletteMode>(std::move(vault)));
}
