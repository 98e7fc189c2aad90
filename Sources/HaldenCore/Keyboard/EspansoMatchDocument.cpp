/*
 * Edits the matches list of an Espanso YAML file as lines of text, so that everything outside the
 * touched items stays as written. Parsing finds the list header, cuts the block below it into
 * items with their line ranges, and decides for each item whether it is simple enough to be
 * edited. Adding, replacing and removing splice lines in a copy of the source and parse the result
 * into a new document, so line ranges always belong to the text they came from. Writing first
 * compares the file on disk with the text the caller started from.
 */
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"

#include "HaldenCore/Keyboard/EspansoYaml.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"
#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

using namespace EspansoYaml;

// Only duplicateTrigger and io use the text field: the first holds the trigger, the second a
// complete message that is shown unchanged.
QString EspansoMatchError::description() const {
    switch (kind) {
    case Kind::duplicateTrigger: return QLatin1Char('"') + text + QStringLiteral("\" is already a trigger in this file.");
    case Kind::missingMatches: return QStringLiteral("This file has no matches: list Quorlin can edit.");
    case Kind::invalidTrigger: return QStringLiteral("Enter a trigger without a line break.");
    case Kind::unsupportedMatch: return QStringLiteral("This match uses YAML options that need to be edited in the file.");
    case Kind::changedOnDisk: return QStringLiteral("Espanso's match file changed outside Quorlin and was reloaded.");
    case Kind::io: return text;
    }
    return {};
}

// Reads one item without a full YAML parser. Needs at least one line, the first being the one with
// the dash. Anything it does not understand marks the item as not editable instead of failing, so
// the item can still be listed with a preview.
EspansoMatchItem parseEspansoItem(const QStringList& itemLines, qint64 lineNumber) {
    QStringList lines = itemLines;
    const QString& firstLine = lines.first();
    const int k = indent(firstLine);
    QString rest = firstLine.mid(k + 1);
    qsizetype skip = 0;
    while (skip < rest.size() && rest[skip] == QLatin1Char(' ')) ++skip;
    rest = rest.mid(skip);
    int column = 0;
    if (!rest.isEmpty()) {
        // The column of the first key. For "  - trigger: x" the dash is at 2 and the key at 4,
        // which is where the item's other keys must stand as well.
        column = int(firstLine.size() - rest.size());
    } else {
        // A dash alone on its line says nothing about the key column, so the first line with
        // content below it sets it.
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!isBlankOrComment(lines[i])) {
                column = indent(lines[i]);
                break;
            }
    }
    // Putting spaces in place of the dash lets the loop below treat the first key like all the
    // others.
    lines[0] = QString(column, QLatin1Char(' ')) + rest;

    // Few keys per item: small lists are cheaper than hash tables here.
    QList<std::pair<QString, QString>> raw;       // key, text after its colon (a repeated key overwrites)
    // Runs parallel to raw: index i means the same key in both, and current is an index into
    // either, or -1 before the first key. Entries must be added to both together.
    QList<std::pair<QString, QStringList>> nested; // key, its deeper lines (trimmed)
    QStringList keys;
    qsizetype current = -1;
    bool irregular = false, repeated = false, hasComments = false;
    for (const QString& line : lines) {
        if (isBlankOrComment(line)) {
            if (!trimmed(line).isEmpty()) hasComments = true;
            continue;
        }
        const int lineIndent = indent(line);
        if (lineIndent > column) {
            if (current < 0) irregular = true;
            else nested[current].second.append(trimmed(line));
        } else if (lineIndent < column) {
            irregular = true;
        } else {
            const QStringView body = QStringView(line).mid(column);
            const qsizetype colon = body.indexOf(u':');
            // A colon ends a key only before a space or at the end of the line, so "a:b" is not
            // taken for a key.
            if (colon < 0 || (colon + 1 < body.size() && body[colon + 1] != u' ')) {
                irregular = true;
                continue;
            }
            const QString key = body.left(colon).toString();
            const auto existing = std::find_if(raw.begin(), raw.end(), [&](const auto& entry) { return entry.first == key; });
            if (existing != raw.end()) {
                // The later value wins, and deeper lines that follow go to the existing entry. The
                // key is still listed twice in keys, and the flag keeps the item from being
                // edited.
                repeated = true;
                existing->second = body.mid(colon + 1).toString();
                current = existing - raw.begin();
            } else {
                raw.append({key, body.mid(colon + 1).toString()});
                nested.append({key, {}});
                current = raw.size() - 1;
            }
            keys.append(key);
        }
    }
    auto has = [&](const char* key) {
        return std::any_of(raw.begin(), raw.end(), [&](const auto& entry) { return entry.first == QLatin1String(key); });
    };
    // Gives an empty string both for a missing key and for a key with no value, so callers that
    // care about the difference ask has first.
    auto rawValue = [&](const char* key) {
        for (const auto& entry : raw)
            if (entry.first == QLatin1String(key)) return entry.second;
        return QString();
    };
    auto nestedOf = [&](const char* key) {
        for (const auto& entry : nested)
            if (entry.first == QLatin1String(key)) return entry.second;
        return QStringList();
    };

    EspansoMatchItem item;
    item.line = lineNumber;
    if (has("trigger"))
        if (const auto trigger = scalar(rawValue("trigger"))) item.triggers.append(*trigger);
    if (has("triggers")) {
        const QString value = splitComment(rawValue("triggers")).value;
        // A list on one line. The position of the closing bracket is added as a last comma, so the
        // final element needs no special case: in [":a", ":b"] the ends are 5 and 11, and the
        // pieces are cut from 1 to 5 and from 6 to 11.
        if (value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']'))) {
            QList<qsizetype> commas;
            for (qsizetype position : unquotedIndices(value))
                if (value[position] == QLatin1Char(',')) commas.append(position);
            qsizetype start = 1;
            commas.append(value.size() - 1);
            for (qsizetype comma : commas) {
                if (comma >= start)
                    if (const auto trigger = scalar(value.mid(start, comma - start))) item.triggers.append(*trigger);
                start = comma + 1;
            }
        } else {
            // A list spread over lines. Its lines were trimmed when collected, so the dash is the
            // first character whatever the indentation was.
            for (const QString& line : nestedOf("triggers"))
                if (line.startsWith(QLatin1String("- ")))
                    if (const auto trigger = scalar(line.mid(2))) item.triggers.append(*trigger);
        }
    }
    // None means either that the key is missing or that scalar could not read its value; the
    // preview below tells these cases apart.
    const std::optional<QString> replacement = has("replace") ? scalar(rawValue("replace")) : std::nullopt;
    std::optional<QString> word;
    if (has("word"))
        if (const auto value = scalar(rawValue("word"))) word = value->toLower();
    // Looking for '#' first spares splitting values that can't hold a comment.
    for (const auto& entry : raw)
        if (entry.second.contains(u'#') && splitComment(entry.second).comment) hasComments = true;
    bool hasNested = false;
    for (const auto& entry : nested)
        if (!entry.second.isEmpty()) hasNested = true;

    // An edit rewrites the whole item as trigger, replace and perhaps word. Comments, nested
    // lines, repeated keys or further triggers would be lost by that, so one of them is enough to
    // rule the item out.
    const bool simple = !hasComments && !irregular && !hasNested && !repeated && item.triggers.size() == 1;
    // Sorted because the keys may come in any order in the file; the comparison demands exactly
    // these three.
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    item.isLegacyRightArrow = simple && has("trigger") &&
                              sortedKeys == QStringList{QStringLiteral("force_mode"), QStringLiteral("replace"), QStringLiteral("trigger")} &&
                              replacement == QStringLiteral("\uE000$|$") &&
                              scalar(rawValue("force_mode")) == QStringLiteral("keys");
    const QSet<QString> editableKeys{QStringLiteral("trigger"), QStringLiteral("replace"), QStringLiteral("word")};
    // Holds for the key "trigger" only: an item with a "triggers" list is not editable even if the
    // list has a single element.
    const bool editable = simple && std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return editableKeys.contains(k); }) &&
                          replacement && (!word || *word == QLatin1String("true") || *word == QLatin1String("false"));

    if (replacement) {
        item.preview = *replacement;
    } else if (const QString r = trimmed(rawValue("replace")); has("replace") && (r.startsWith(u'|') || r.startsWith(u'>'))) {
        // A block text is shown by its first line with content, followed by an ellipsis. The lines
        // were trimmed and blank ones skipped when collected.
        item.preview = nestedOf("replace").value(0) + QStringLiteral("\u2026");
    } else {
        // With no readable replacement, the preview names the other keys: trigger and image_path
        // give "Uses image_path".
        QStringList shown;
        for (const QString& key : keys)
            if (key != QLatin1String("trigger") && key != QLatin1String("triggers") && key != QLatin1String("label")) shown.append(key);
        if (!shown.isEmpty()) item.preview = QStringLiteral("Uses ") + shown.join(QStringLiteral(", "));
    }
    item.wholeWord = word == QStringLiteral("true");
    // A set match is what marks the item as editable; replacing and removing look for nothing
    // else.
    if (editable) item.match = EspansoMatch{item.triggers.first(), *replacement, item.wholeWord};
    return item;
}

// Succeeds only if a line starts with "matches:" at column 0 and holds nothing more than "[]" or a
// comment. Other values on that line, such as a filled list in brackets, are reported as missing
// matches.
Result<EspansoMatchDocument, EspansoMatchError> EspansoMatchDocument::parse(const QString& source) {
    const QStringList lines = EspansoYaml::lines(source);
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("matches:"))) {
            header = i;
            break;
        }
    if (header < 0) return failure(EspansoMatchError::of(EspansoMatchError::Kind::missingMatches));
    const Split headerRest = splitComment(lines[header].mid(8));
    if (!headerRest.value.isEmpty() && headerRest.value != QLatin1String("[]"))
        return failure(EspansoMatchError::of(EspansoMatchError::Kind::missingMatches));

    EspansoMatchDocument document;
    document.m_source = source;
    document.m_headerLine = header;
    document.m_headerComment = headerRest.comment;

    // The block runs up to the next top-level key. Blank lines, comments and dashes at column 0 do
    // not end it, since YAML allows list items at the same indentation as their key.
    qsizetype blockEnd = header + 1;
    while (blockEnd < lines.size() && !(indent(lines[blockEnd]) == 0 && !isBlankOrComment(lines[blockEnd]) &&
                                        !isItemStart(lines[blockEnd])))
        ++blockEnd;
    // Used for new items when the list is empty; otherwise the first item decides, so additions
    // line up with what is there.
    document.m_itemIndent = 2;
    for (qsizetype i = header + 1; i < blockEnd; ++i)
        if (isItemStart(lines[i])) {
            document.m_itemIndent = indent(lines[i]);
            break;
        }
    QList<qsizetype> starts;
    // Dashes at another depth, such as those of a nested triggers list, stay part of the item
    // around them.
    for (qsizetype i = header + 1; i < blockEnd; ++i)
        if (isItemStart(lines[i]) && indent(lines[i]) == document.m_itemIndent) starts.append(i);
    document.m_items.reserve(starts.size());
    document.m_entries.reserve(starts.size());
    document.m_allTriggers.reserve(starts.size());
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const qsizetype first = starts[s];
        // Gives trailing blank lines and comments back when they are indented no deeper than the
        // dash. A comment above the next item therefore survives when this item is removed. The
        // dash line itself is always kept.
        qsizetype end = s + 1 < starts.size() ? starts[s + 1] : blockEnd;
        while (end - first > 1 && isBlankOrComment(lines[end - 1]) && indent(lines[end - 1]) <= document.m_itemIndent) --end;
        Entry entry;
        entry.first = first;
        entry.end = end;
        entry.item = parseEspansoItem(lines.mid(first, end - first), first + 1);
        // Includes triggers of items that can't be edited, so validate finds duplicates of those
        // too.
        for (const QString& trigger : entry.item.triggers) document.m_allTriggers.insert(trigger);
        document.m_items.append(entry.item);
        document.m_entries.append(entry);
    }
    return document;
}

QList<EspansoMatch> EspansoMatchDocument::matches() const {
    QList<EspansoMatch> result;
    for (const EspansoMatchItem& item : m_items)
        if (item.match) result.append(*item.match);
    return result;
}

// Pass the old trigger as replacing when editing: a trigger that stays the same is in the set
// already and would otherwise be refused as a duplicate of itself.
Result<void, EspansoMatchError> EspansoMatchDocument::validate(const EspansoMatch& match, const std::optional<QString>& replacing) const {
    const QString& trigger = match.trigger;
    const bool hasBreak = std::any_of(trigger.begin(), trigger.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
    if (trigger.isEmpty() || hasBreak) return failure(EspansoMatchError::of(EspansoMatchError::Kind::invalidTrigger));
    if (replacing && *replacing == trigger) return {};
    if (m_allTriggers.contains(trigger)) return failure(EspansoMatchError{EspansoMatchError::Kind::duplicateTrigger, trigger});
    return {};
}

QString EspansoMatchDocument::headerWith(const QString& value) const {
    return value + (m_headerComment ? QLatin1Char(' ') + *m_headerComment : QString());
}

// Replaces the item with the trigger in replacing, or appends a new one when that is none. This
// document stays unchanged; the returned one is parsed from the new text, with fresh line ranges.
Result<EspansoMatchDocument, EspansoMatchError> EspansoMatchDocument::upserting(const EspansoMatch& match,
                                                                               const std::optional<QString>& replacing) const {
    if (auto valid = validate(match, replacing); !valid) return failure(valid.error());
    const QString pad(m_itemIndent, QLatin1Char(' '));
    QStringList item{pad + QStringLiteral("- trigger: ") + jsonLiteral(match.trigger),
                     pad + QStringLiteral("  replace: ") + jsonLiteral(match.replacement)};
    if (match.wholeWord) item.append(pad + QStringLiteral("  word: true"));

    QStringList lines = EspansoYaml::lines(m_source);
    if (replacing) {
        const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& e) { return e.item.match && e.item.match->trigger == *replacing; });
        // Reached when no item has that trigger and also when the one that has it is not editable.
        if (entry == m_entries.end()) return failure(EspansoMatchError::of(EspansoMatchError::Kind::unsupportedMatch));
        // Removing first leaves the start index valid, so the new lines take the old item's place
        // even if their number differs.
        lines.remove(entry->first, entry->end - entry->first);
        for (qsizetype i = 0; i < item.size(); ++i) lines.insert(entry->first + i, item[i]);
    } else {
        const qsizetype at = m_entries.isEmpty() ? m_headerLine + 1 : m_entries.last().end;
        for (qsizetype i = 0; i < item.size(); ++i) lines.insert(at + i, item[i]);
        // Turns "matches: []" into "matches:", since items below a header with an empty list would
        // not be valid YAML. The insertion happened below the header, so its index still fits.
        lines[m_headerLine] = headerWith(QStringLiteral("matches:"));
    }
    return parse(lines.join(QLatin1Char('\n')));
}

Result<EspansoMatchDocument, EspansoMatchError> EspansoMatchDocument::removing(const QString& trigger) const {
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& e) { return e.item.match && e.item.match->trigger == trigger; });
    if (entry == m_entries.end()) return failure(EspansoMatchError::of(EspansoMatchError::Kind::unsupportedMatch));
    return removingEntries({*entry});
}

// An empty optional means there was nothing to remove, so the caller has no new text to write;
// this is not an error.
Result<std::optional<EspansoMatchDocument>, EspansoMatchError> EspansoMatchDocument::removingLegacyRightArrows() const {
    QList<Entry> legacy;
    for (const Entry& entry : m_entries)
        if (entry.item.isLegacyRightArrow) legacy.append(entry);
    if (legacy.isEmpty()) return std::optional<EspansoMatchDocument>();
    auto result = removingEntries(legacy);
    if (!result) return failure(result.error());
    return std::optional<EspansoMatchDocument>(*result);
}

Result<EspansoMatchDocument, EspansoMatchError> EspansoMatchDocument::removingEntries(QList<Entry> entries) const {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first > b.first; });
    QStringList lines = EspansoYaml::lines(m_source);
    for (const Entry& entry : entries) lines.remove(entry.first, entry.end - entry.first);
    // With its last item gone a bare "matches:" would mean null in YAML, so the header gets an
    // explicit empty list and keeps its comment.
    if (entries.size() == m_entries.size()) lines[m_headerLine] = headerWith(QStringLiteral("matches: []"));
    return parse(lines.join(QLatin1Char('\n')));
}

// A missing file is a success that yields missingText; other read failures, including a file over
// the 16 MiB limit, are errors.
Result<QString, QString> readEspansoFile(const QString& path, const QString& missingText) {
    const QString resolved = keyboardResolvedPath(path);
    // Espanso's files hold snippets typed by hand or a package's few thousand: a few megabytes at most.
    constexpr qint64 maxBytes = 16 * 1024 * 1024;
    const auto bytes = RegularFile::read(resolved, maxBytes);
    if (!bytes && bytes.error().kind == RegularFile::Failure::missing) return missingText;
    if (!bytes) return failure(bytes.error().about(resolved));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*bytes);
    // Refused because the decoder puts replacement characters for bad bytes, and saving that text
    // would destroy the original bytes.
    if (decoder.hasError()) return failure(QStringLiteral("%1 is not UTF-8 text.").arg(resolved));
    return text;
}

// Three results: true when written, false when the file no longer holds the text in replacing, and
// an error when reading or writing failed. A missing file compares as missingText, so it is
// created only if the caller started from that same text.
Result<bool, QString> writeEspansoFileIfUnchanged(const QString& path, const QString& text, const QString& replacing,
                                                  const QString& missingText) {
    const QString resolved = keyboardResolvedPath(path);
    const auto current = readEspansoFile(resolved, missingText);
    if (!current) return failure(current.error());
    if (*current != replacing) return false;
    const QString folder = QFileInfo(resolved).absolutePath();
    if (!QDir().mkpath(folder)) return failure(QStringLiteral("Could not create the folder %1.").arg(folder));
    // Espanso's own file: a new one gets the usual mode.
    if (auto written = AtomicFile::write(resolved, text.toUtf8(), AtomicFile::Mode::keepElseDefault); !written)
        return failure(written.error());
    return true;
}

// The replacing text must be the source as it was read before the edits, not this document's own
// text. A mismatch becomes changedOnDisk, which leaves the file untouched.
Result<void, EspansoMatchError> EspansoMatchDocument::write(const QString& path, const QString& replacing) const {
    const auto written = writeEspansoFileIfUnchanged(path, m_source, replacing, QString::fromLatin1(emptyText));
    if (!written) return failure(EspansoMatchError{EspansoMatchError::Kind::io, written.error()});
    if (!*written) return failure(EspansoMatchError::of(EspansoMatchError::Kind::changedOnDisk));
    return {};
}
