#pragma once

#include "Platform/Result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One editable replacement of Espanso's match file; identified by its trigger.
struct EspansoMatch {
    QString trigger;
    QString replacement;
    bool wholeWord = false;
    bool operator==(const EspansoMatch&) const = default;
};

// One item of the "matches:" list, editable or not; identified by its line.
struct EspansoMatchItem {
    qint64 line = 0; // 1-based line of the item's first line
    QStringList triggers;
    QString preview;
    bool wholeWord = false;
    bool isLegacyRightArrow = false;
    std::optional<EspansoMatch> match; // present only when the item is editable
    bool operator==(const EspansoMatchItem&) const = default;
};

struct EspansoMatchError {
    enum class Kind { duplicateTrigger, missingMatches, invalidTrigger, unsupportedMatch, changedOnDisk, io };
    Kind kind = Kind::missingMatches;
    QString text; // duplicateTrigger: the trigger; io: the file system's description

    static EspansoMatchError of(Kind kind) { return {kind, {}}; }
    QString description() const;
    bool operator==(const EspansoMatchError&) const = default;
};

// Espanso's "match/base.yml" as text: lists, adds, changes and removes simple replacements while every line it
// does not touch keeps its exact bytes. Immutable; every edit gives a new document parsed from the new text.
class EspansoMatchDocument {
public:
    static Result<EspansoMatchDocument, EspansoMatchError> parse(const QString& source);

    const QString& source() const { return m_source; }
    const QList<EspansoMatchItem>& items() const { return m_items; }
    const QSet<QString>& allTriggers() const { return m_allTriggers; }
    QList<EspansoMatch> matches() const;

    // `replacing`: the trigger of the item being changed, none for a new item.
    Result<void, EspansoMatchError> validate(const EspansoMatch& match, const std::optional<QString>& replacing) const;
    Result<EspansoMatchDocument, EspansoMatchError> upserting(const EspansoMatch& match, const std::optional<QString>& replacing) const;
    Result<EspansoMatchDocument, EspansoMatchError> removing(const QString& trigger) const;
    // None when the file has no legacy right-arrow items.
    Result<std::optional<EspansoMatchDocument>, EspansoMatchError> removingLegacyRightArrows() const;

    // Saves `source` atomically when the file (links resolved) still holds `replacing`; a missing file counts as
    // holding `emptyText`.
    Result<void, EspansoMatchError> write(const QString& path, const QString& replacing) const;

    static constexpr auto emptyText = "matches:\n";

private:
    struct Entry {
        EspansoMatchItem item;
        qsizetype first = 0; // 0-based, half-open
        qsizetype end = 0;
    };
    Result<EspansoMatchDocument, EspansoMatchError> removingEntries(QList<Entry> entries) const;
    QString headerWith(const QString& value) const;

    QString m_source;
    QList<EspansoMatchItem> m_items;
    QSet<QString> m_allTriggers;
    QList<Entry> m_entries;
    qsizetype m_headerLine = 0;
    std::optional<QString> m_headerComment;
    int m_itemIndent = 2;
};

// Reads one item from its lines (first line first) and its 1-based line number.
EspansoMatchItem parseEspansoItem(const QStringList& lines, qint64 line);

// Reads the file at `path` (links resolved) as UTF-8; `missingText` when it does not exist.
Result<QString, QString> readEspansoFile(const QString& path, const QString& missingText);
// Writes `text` atomically (folder created) when the file still holds `replacing`; false when it does not.
Result<bool, QString> writeEspansoFileIfUnchanged(const QString& path, const QString& text, const QString& replacing,
                                                  const QString& missingText);
