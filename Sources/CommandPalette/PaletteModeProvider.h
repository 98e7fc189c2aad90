#pragma once

#include "CommandPalette/FilterMode.h"
#include "CommandPalette/PaletteShortcuts.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PaletteViewModel;

// The rows a filter mode answers with.
struct PaletteModeAnswer {
    PaletteModeAnswer() = default;
    PaletteModeAnswer(QList<CommandItem> rows) : rows(std::move(rows)) {} // rows alone: the answer of most modes

    QList<CommandItem> rows;
    QHash<QString, ScoreTuple> explorerScores; // by row id: what the fuzzy explorer shows beside each row
    // The first answer of a search selects the first row, or with this the row selected before (by id).
    // Later answers leave the selection where it is.
    bool keepSelection = false;
    // Without rows: the line that says why (none: the palette's own, that nothing matches the text typed).
    QString emptyLine;
};

// One search of a filter mode: the text typed after the trigger, the palette it runs in, and where its rows go.
// Rows answered once the palette has moved on (other text, another mode, closed) are dropped.
class PaletteModeSearch {
public:
    using Current = std::function<bool()>;
    using Deliver = std::function<void(const PaletteModeAnswer&)>;

    PaletteModeSearch(const PaletteViewModel& palette, QString query, Current current, Deliver deliver)
        : m_palette(&palette), m_query(std::move(query)), m_current(std::move(current)), m_deliver(std::move(deliver)) {}

    const QString& query() const { return m_query; }
    // Its items, configuration and frecency; valid while `isCurrent()`.
    const PaletteViewModel& palette() const { return *m_palette; }
    bool isCurrent() const { return m_current && m_current(); }
    // Replaces the mode's rows; may be called again later (the completion of a running search).
    void answer(const PaletteModeAnswer& rows) const {
        if (isCurrent() && m_deliver) m_deliver(rows);
    }

private:
    const PaletteViewModel* m_palette;
    QString m_query;
    Current m_current;
    Deliver m_deliver;
};

// What a mode's keys may do to the open palette.
struct PaletteModeKeys {
    std::function<void()> dismiss;
    std::function<void(const QString& message)> showSuccess;
    // Runs an action of a module, as running its row does.
    std::function<void(const QString& moduleId, const QString& actionId)> post;
};

// A card the search view shows above the results while the palette is open, in any mode (a running countdown).
// A click runs its row.
struct PaletteModeCard {
    CommandItem row; // its title and symbol
    QString toolTip;
};

// A row a mode offers the general search, with the fixed total it ranks by there.
struct PaletteGeneralSuggestion {
    CommandItem row;
    int total = 0;
};

// A filter mode that a feature library fills: installed on the view model under its mode, which then hands it
// every search while the mode is active.
class PaletteModeProvider {
public:
    virtual ~PaletteModeProvider() = default;
    virtual FilterMode mode() const = 0;
    // The search field's placeholder while the mode is active.
    virtual QString placeholder() const { return FilterModes::placeholder(mode()); }
    // The shortcut help's title and table while the mode is active; none: the file search's.
    using ShortcutHelp = std::pair<QString, QList<PaletteShortcuts::ShortcutEntry>>;
    virtual std::optional<ShortcutHelp> shortcutHelp() const { return std::nullopt; }
    // The module whose rows the Commands mode lists whatever their category; none: rows by category alone.
    virtual std::optional<QString> commandRowsModule() const { return std::nullopt; }
    // Its cards above the results; `cardsRevision` grows whenever they are to be drawn again.
    virtual QList<PaletteModeCard> cards() const { return {}; }
    virtual int cardsRevision() const { return 0; }
    // Backspace in the empty search field outside any mode and folder; true when the mode took it.
    virtual bool backspaceOnEmptyField(const PaletteModeKeys& keys) {
        (void)keys;
        return false;
    }
    // The general search (outside any mode): the source its suggestions belong to, and its suggestions for the
    // text typed (trimmed, never empty). None by default; a source switched off is not asked.
    virtual std::optional<GeneralSearchSource> generalSource() const { return std::nullopt; }
    virtual QList<PaletteGeneralSuggestion> generalSuggestions(const QString& text) const {
        (void)text;
        return {};
    }
    // Answers at least once before returning; a running search may answer again through `search` later.
    virtual void search(const PaletteModeSearch& search) = 0;
    // Return with `modifiers` on the text typed in the mode (trimmed, never empty), before the selected row runs;
    // true when the mode took it.
    virtual bool runTypedText(const PaletteViewModel& palette, const QString& text, Qt::KeyboardModifiers modifiers,
                              const PaletteModeKeys& keys) {
        (void)palette, (void)text, (void)modifiers, (void)keys;
        return false;
    }
    // Tab on a row (in any mode) that no palette rule completes; true when the mode took it (a repository opens
    // its actions, a contact its mode).
    virtual bool tabOnRow(PaletteViewModel& palette, const CommandItem& row) {
        (void)palette, (void)row;
        return false;
    }
    // A row (of any mode) about to run; true when the mode took it and opened a view of its own instead (a
    // commit asks for its message).
    virtual bool runRow(PaletteViewModel& palette, const CommandItem& row) {
        (void)palette, (void)row;
        return false;
    }
};

// What the modes' rows share.
namespace PaletteModes {

struct Scored {
    CommandItem item;
    ScoreTuple score;
};
// Highest total first; equal totals keep their order.
QList<CommandItem> ordered(QList<Scored>& list);
// The fuzzy score of `query` against the item's title; 0 when it does not match (`matched` says which).
int titleScore(const QString& query, const CommandItem& item, bool* matched = nullptr);
// The line of a list that the text typed left empty: `No display profile matches "night".`, or with no noun
// `Nothing matches "night".`; empty for an empty text, which matches everything.
QString noMatchLine(const QString& query, const QString& noun = {});

} // namespace PaletteModes
