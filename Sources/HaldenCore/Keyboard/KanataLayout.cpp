/*
 * Reads kanata layout text into layers, key rows and aliases, puts actions into words and replaces
 * single entries. KanataLexer::scan() cuts the text into tokens with positions,
 * KanataLexer::parse() nests them into forms, and KanataLayout::parse() picks out defsrc, deflayer
 * and defalias. The stored ranges point into m_source, which lets replacingAction() splice the
 * text and leave the rest alone. The description methods resolve aliases first and then run the
 * lexer again on the single action. KanataLevels compares a whole config with the bundled presets
 * to find its level.
 */
#include "HaldenCore/Keyboard/KanataLayout.h"

#include "HaldenCore/Keyboard/HaldenCoreResources.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r'); }

// A lone semicolon starts no comment and stays part of an atom.
bool startsComment(const QString& text, qsizetype i) {
    return text[i] == QLatin1Char(';') && i + 1 < text.size() && text[i + 1] == QLatin1Char(';');
}

// The range must have been measured in this same text.
QString cut(const QString& text, const KanataRange& range) { return text.mid(range.location, range.length); }

// An optional sign followed by ASCII digits, within 64 bits.
std::optional<qint64> integer(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    // Refuses an empty text and a sign alone, which also makes text[0] below valid.
    if (i == text.size()) return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    // Only overflow can still fail here: 9223372036854775807 passes, one more does not.
    const qint64 value = (text[0] == QLatin1Char('+') ? text.mid(1) : text).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Also lowers the rest of each word, so "NAV keys" becomes "Nav Keys".
QString capitalizedWords(const QString& text) {
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

QString pretty(QString name) { return capitalizedWords(name.replace(QLatin1Char('-'), QLatin1Char(' '))); }

// Modifiers read as the desktop's words.
QString modifierName(const QString& atom) {
    static const QHash<QString, QString> names{
        {QStringLiteral("lctl"), QStringLiteral("Ctrl")},  {QStringLiteral("rctl"), QStringLiteral("Ctrl")},
        {QStringLiteral("lalt"), QStringLiteral("Alt")},   {QStringLiteral("ralt"), QStringLiteral("Alt")},
        {QStringLiteral("lsft"), QStringLiteral("Shift")}, {QStringLiteral("rsft"), QStringLiteral("Shift")},
        {QStringLiteral("lmet"), QStringLiteral("Super")}, {QStringLiteral("rmet"), QStringLiteral("Super")},
    };
    // An atom that is no modifier gives an empty string, which callers test for.
    return names.value(atom);
}

// Forms after the first are ignored. Ranges in the result count from the start of this text, not
// of the whole config.
std::optional<KanataForm> firstForm(const QString& text) {
    const QList<KanataForm> forms = KanataLexer::parse(KanataLexer::scan(text));
    if (forms.isEmpty()) return std::nullopt;
    return forms.first();
}

} // namespace

namespace KanataLexer {

// Each branch moves i forward, so the loop ends. Strings keep their quotes, and a token's text is
// always exactly what stands at its range.
QList<KanataToken> scan(const QString& text) {
    QList<KanataToken> tokens;
    qint64 line = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (startsComment(text, i)) {
            while (i < n && text[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            tokens.append({QString(c), {i, 1}, line, false});
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            // A string may span lines; its token carries the line it starts on while the counter
            // runs on.
            const qint64 startLine = line;
            bool closed = false;
            ++i;
            while (i < n) {
                const QChar d = text[i];
                // The escaped character is skipped together with its backslash, so an escaped
                // quote does not close the string. A skipped line feed still has to be counted, or
                // later tokens would get wrong lines.
                if (d == QLatin1Char('\\')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++line;
                    i += 2;
                    continue;
                }
                if (d == QLatin1Char('\n')) ++line;
                ++i;
                if (d == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
            }
            // A backslash as the last character carries i past the end: in a text of 3 characters
            // it goes from 2 to 4 and is set back to 3.
            if (i > n) i = n;
            tokens.append({text.mid(start, i - start), {start, i - start}, startLine, !closed});
        } else {
            const qsizetype start = i;
            // A quote inside an atom starts no string, but a comment ends the atom: a;;b gives the
            // atom a and skips the rest of the line.
            while (i < n && !isBlank(text[i]) && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('(') &&
                   text[i] != QLatin1Char(')') && !startsComment(text, i))
                ++i;
            tokens.append({text.mid(start, i - start), {start, i - start}, line, false});
        }
    }
    return tokens;
}

// Works with a stack of open groups instead of recursion. A finished form goes to the innermost
// open group, or to the top level when none is open.
QList<KanataForm> parse(const QList<KanataToken>& tokens) {
    struct Open {
        KanataToken opening;
        QList<KanataForm> children;
    };
    QList<KanataForm> top;
    QList<Open> stack; // groups still open, innermost last
    auto append = [&](KanataForm form) {
        if (stack.isEmpty()) top.append(std::move(form));
        else stack.last().children.append(std::move(form));
    };
    for (const KanataToken& token : tokens) {
        if (token.text == QLatin1String("(") && token.range.length == 1) {
            // Deeper groups are no layout; a tree that deep would also be freed by recursion.
            if (stack.size() == KanataLexer::maxDepth) return top;
            stack.append({token, {}});
        } else if (token.text == QLatin1String(")") && !stack.isEmpty()) {
            Open open = stack.takeLast();
            KanataForm group;
            group.group = true;
            group.name = open.children.isEmpty() ? QString() : open.children.first().text;
            // Covers both parentheses: opened at 4 and closed at 9, the group has location 4 and
            // length 10 - 4 = 6.
            group.range = {open.opening.range.location, token.range.end() - open.opening.range.location};
            group.children = std::move(open.children);
            group.tokens = {token};
            append(std::move(group));
        } else {
            // A closing parenthesis without an open group also lands here and becomes an atom,
            // which replacingAction() refuses as an action.
            KanataForm atom;
            atom.name = token.text;
            atom.text = token.text;
            atom.range = token.range;
            atom.tokens = {token};
            append(std::move(atom));
        }
    }
    return top; // groups left open yield nothing
}

} // namespace KanataLexer

QString KanataLayoutError::description() const {
    switch (kind) {
    case Kind::invalidLayer: return QStringLiteral("Layer ") + layer + QStringLiteral(" does not match the keyboard layout.");
    case Kind::missingSource: return QStringLiteral("The Kanata config has no defsrc keyboard layout.");
    case Kind::invalidAction: return QStringLiteral("Enter one Kanata key action.");
    }
    return {};
}

// Fails when there is no defsrc, or when a layer has a different number of entries than defsrc has
// keys. rows() relies on these counts being equal.
Result<KanataLayout, KanataLayoutError> KanataLayout::parse(const QString& source) {
    const QList<KanataForm> forms = KanataLexer::parse(KanataLexer::scan(source));
    const KanataForm* defsrc = nullptr;
    for (const KanataForm& form : forms)
        if (form.name == QLatin1String("defsrc")) {
            defsrc = &form;
            break;
        }
    if (!defsrc) return failure(KanataLayoutError{KanataLayoutError::Kind::missingSource, {}});

    KanataLayout layout;
    layout.m_source = source;
    qsizetype keyCount = 0;
    std::map<qint64, QStringList> rowsByLine;
    // Child 0 is the word defsrc itself. A form carries exactly one token, so each child counts as
    // one key.
    for (qsizetype i = 1; i < defsrc->children.size(); ++i)
        for (const KanataToken& token : defsrc->children[i].tokens) {
            rowsByLine[token.line].append(token.text);
            ++keyCount;
        }
    for (auto& [line, keys] : rowsByLine) layout.m_sourceRows.append(keys);

    for (const KanataForm& form : forms) {
        if (form.name != QLatin1String("deflayer") || form.children.size() < 2) continue;
        const QString name = form.children[1].text;
        // The head and the layer name are not keys: with 3 source keys a deflayer needs 5
        // children.
        if (form.children.size() - 2 != keyCount)
            return failure(KanataLayoutError{KanataLayoutError::Kind::invalidLayer, name});
        QList<KanataToken> entries;
        entries.reserve(keyCount);
        for (qsizetype i = 2; i < form.children.size(); ++i) {
            const KanataForm& entry = form.children[i];
            // A group such as a tap-hold is kept as one entry with its whole text and range, so it
            // can be shown and replaced as a unit.
            entries.append({cut(source, entry.range), entry.range, entry.tokens.last().line, false});
        }
        layout.m_layerNames.append(name);
        layout.m_layerActions.insert(name, entries);
    }

    for (const KanataForm& form : forms) {
        if (form.name != QLatin1String("defalias")) continue;
        for (qsizetype k = 1; k < form.children.size(); ++k) {
            // Names and actions alternate after the head: in (defalias nav x), k = 1 is the name
            // and k = 2 its action. A last name without an action is listed but gets no
            // definition.
            const qsizetype position = k - 1;
            if (position % 2 == 0) {
                // Stored with the @ that layer entries use, so an entry's text can be looked up as
                // it stands.
                layout.m_aliases.append(QLatin1Char('@') + form.children[k].text);
            } else {
                layout.m_aliasDefinitions.insert(QLatin1Char('@') + form.children[k - 1].text,
                                                 cut(source, form.children[k].range));
            }
        }
        break;
    }
    return layout;
}

// An alias may stand for another alias, so the lookup is repeated. It stops after eight steps,
// which also ends aliases that name each other in a circle. Text that is no alias comes back
// unchanged.
QString KanataLayout::resolvedAction(const QString& action) const {
    QString current = action;
    for (int i = 0; i < 8; ++i) {
        const auto it = m_aliasDefinitions.constFind(current);
        if (it == m_aliasDefinitions.constEnd()) break;
        current = it.value();
    }
    return current;
}

// Reads (tap-hold 200 250 a lctl) as 200 ms, 250 ms, a and lctl. The name must match exactly,
// there must be five elements, and both times must be plain integers; otherwise there is no
// result.
std::optional<KanataTapHold> KanataLayout::tapHold(const QString& action) const {
    const QString resolved = resolvedAction(action);
    const std::optional<KanataForm> form = firstForm(resolved);
    if (!form || form->name != QLatin1String("tap-hold") || form->children.size() != 5) return std::nullopt;
    const auto tap = integer(form->children[1].text);
    const auto hold = integer(form->children[2].text);
    if (!tap || !hold || form->children[1].group || form->children[2].group) return std::nullopt;
    // The ranges count within the resolved text, so the actions are cut from it and not from
    // m_source.
    return KanataTapHold{*tap, *hold, cut(resolved, form->children[3].range), cut(resolved, form->children[4].range)};
}

// Reads (tap-dance 200 (a b)) as 200 ms, a for one press and b for two. A list with more or fewer
// than two actions gives no result, as the type has room for just these.
std::optional<KanataTapDance> KanataLayout::tapDance(const QString& action) const {
    const QString resolved = resolvedAction(action);
    const std::optional<KanataForm> form = firstForm(resolved);
    if (!form || form->name != QLatin1String("tap-dance") || form->children.size() != 3) return std::nullopt;
    const auto timeout = form->children[1].group ? std::nullopt : integer(form->children[1].text);
    const KanataForm& choices = form->children[2];
    if (!timeout || !choices.group || choices.children.size() != 2) return std::nullopt;
    return KanataTapDance{*timeout, cut(resolved, choices.children[0].range), cut(resolved, choices.children[1].range)};
}

QString KanataLayout::readableAction(const QString& action) const { return describe(action, 0); }

// Resolves the alias, then tries the known kinds of action and calls itself for the actions
// inside. If @cap stands for (tap-hold 200 200 esc lctl), the inner calls give ESC and Ctrl, and
// the whole reads "Tap: ESC · Hold: Ctrl".
QString KanataLayout::describe(const QString& a, int d) const {
    // Bounds nested actions and alias circles, which can leave resolvedAction() at another alias
    // each time. Beyond the limit the action is shown as written.
    if (d > 4) return a;
    const QString r = resolvedAction(a);
    if (r != a) return describe(r, d + 1);
    if (a == QLatin1String("_")) return QStringLiteral("Use base layer");
    if (a == QLatin1String("XX")) return QStringLiteral("No action");
    if (const QString modifier = modifierName(a); !modifier.isEmpty()) return modifier;
    if (const auto dance = tapDance(a)) {
        return QStringLiteral("Press: ") + describe(dance->singleAction, d + 1) + QStringLiteral(" \u00B7 Twice: ") +
               describe(dance->doubleAction, d + 1) + QStringLiteral(" (%1 ms)").arg(dance->timeoutMilliseconds);
    }
    const std::optional<KanataForm> form = firstForm(a);
    if (form && form->children.size() > 1) {
        const QList<KanataForm>& e = form->children;
        if (form->name == QLatin1String("layer-switch")) return QStringLiteral("Switch to ") + pretty(e[1].text);
        if (form->name == QLatin1String("layer-toggle")) return QStringLiteral("Hold for ") + pretty(e[1].text);
        if (form->name == QLatin1String("tap-hold") && e.size() >= 5)
            return QStringLiteral("Tap: ") + describe(cut(a, e[3].range), d + 1) + QStringLiteral(" \u00B7 Hold: ") +
                   describe(cut(a, e[4].range), d + 1);
        if (form->name == QLatin1String("multi")) {
            QStringList keys;
            for (qsizetype i = 1; i < e.size(); ++i) {
                // Groups inside a multi are left out of the label; (multi lctl c) reads Ctrl+C.
                if (e[i].group) continue;
                const QString modifier = modifierName(e[i].text);
                keys.append(modifier.isEmpty() ? e[i].text.toUpper() : modifier);
            }
            return keys.join(QLatin1Char('+'));
        }
        // Groups that match none of the kinds above are shown as written.
        return a;
    }
    // An alias without a definition gets here: @my_key reads My Key.
    if (a.startsWith(QLatin1Char('@'))) return capitalizedWords(a.mid(1).replace(QLatin1Char('_'), QLatin1Char(' ')));
    return a.toUpper();
}

QString KanataLayout::shortActionLabel(const QString& action) const {
    if (tapDance(action)) return QStringLiteral("Double");
    const QString resolved = resolvedAction(action);
    // These are prefix tests, so a longer name that begins with tap-hold gets this label too,
    // although tapHold() does not read it.
    if (resolved.startsWith(QLatin1String("(tap-hold"))) return QStringLiteral("Tap/Hold");
    if (resolved.startsWith(QLatin1String("(layer-switch"))) return QStringLiteral("Layer");
    if (resolved.startsWith(QLatin1String("(layer-toggle"))) return QStringLiteral("Hold Layer");
    return readableAction(action);
}

QList<KanataLayout::Row> KanataLayout::rows(const QString& layer) const {
    const auto it = m_layerActions.constFind(layer);
    if (it == m_layerActions.constEnd()) return {};
    QList<Row> rows;
    // Runs on across the rows because a layer's entries are one flat list: after a first row of 3
    // keys, the second row starts at index 3.
    qint64 index = 0;
    for (qsizetype r = 0; r < m_sourceRows.size(); ++r) {
        Row row{r, {}};
        for (const QString& key : m_sourceRows[r]) {
            row.keys.append({index, key, it.value().value(index).text});
            ++index;
        }
        rows.append(row);
    }
    return rows;
}

// The index counts from 0 across the whole layer, as Key::index does. An unknown layer and an
// index outside it both come back as invalidLayer.
Result<QString, KanataLayoutError> KanataLayout::replacingAction(const QString& layer, qint64 index,
                                                                 const QString& action) const {
    const auto it = m_layerActions.constFind(layer);
    if (it == m_layerActions.constEnd() || index < 0 || index >= it.value().size())
        return failure(KanataLayoutError{KanataLayoutError::Kind::invalidLayer, layer});
    const QString trimmed = action.trimmed();
    const QList<KanataToken> tokens = KanataLexer::scan(trimmed);
    const QList<KanataForm> forms = KanataLexer::parse(tokens);
    // The range tests refuse comments, which yield no token: "a ;; x" is one form, but its last
    // token ends at 1 while the text has 6 characters. Put into a layer, the comment would hide
    // the entries after it on that line.
    const bool single = forms.size() == 1 && !(forms.first().text == QLatin1String(")")) && !tokens.isEmpty() &&
                        tokens.first().range.location == 0 && tokens.last().range.end() == trimmed.size();
    // A string without its closing quote would swallow the rest of the file when kanata reads it.
    const bool unterminated = std::any_of(tokens.begin(), tokens.end(), [](const KanataToken& t) { return t.unterminated; });
    if (!single || unterminated) return failure(KanataLayoutError{KanataLayoutError::Kind::invalidAction, {}});
    const KanataRange range = it.value()[index].range;
    // The range fits only this m_source. For a second replacement, parse the returned text first,
    // since later entries have moved if the lengths differ.
    const QString text = m_source.left(range.location) + trimmed + m_source.mid(range.end());
    // A replacement that makes the whole text fail to parse is reported with that error, and no
    // text is returned.
    if (const auto reparsed = parse(text); !reparsed) return failure(reparsed.error());
    return text;
}

std::optional<QString> KanataLayout::bundled(const QString& name) {
    const std::optional<QString> path = HaldenCoreResources::url(name, QStringLiteral("kbd"));
    if (!path) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    // The conversion to QString above does the decoding, so the error flag means something only
    // after it. Bad UTF-8 gives no text at all, not one with replacement characters.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

namespace KanataLevels {

// fromRawValue() compares against these strings, so changing one also changes what it accepts.
QString rawValue(KanataLevel level) {
    switch (level) {
    case KanataLevel::beginner: return QStringLiteral("Beginner");
    case KanataLevel::pro: return QStringLiteral("Pro");
    case KanataLevel::custom: return QStringLiteral("Custom");
    }
    return {};
}

// The match is exact, case included: "pro" gives no level.
std::optional<KanataLevel> fromRawValue(const QString& raw) {
    for (KanataLevel level : allCases)
        if (rawValue(level) == raw) return level;
    return std::nullopt;
}

std::optional<QString> bundledConfig(KanataLevel level) {
    switch (level) {
    case KanataLevel::beginner: return KanataLayout::bundledBeginner();
    case KanataLevel::pro: return KanataLayout::bundledDefault();
    case KanataLevel::custom: return std::nullopt;
    }
    return std::nullopt;
}

QString normalized(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // Runs one step past the last character so that a last line without a line feed is kept. For
    // "a  \nb\n\n" the lines are a, b and two empty ones; joined and chopped they give "a\nb".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !(text[i] == QLatin1Char('\n') && !(i > 0 && text[i - 1] == QLatin1Char('\r')))) continue;
        QString line = text.mid(start, i - start);
        qsizetype keep = line.size();
        while (keep > 0 && line[keep - 1].isSpace()) --keep;
        lines.append(line.left(keep));
        start = i + 1;
    }
    QString joined = lines.join(QLatin1Char('\n'));
    while (joined.endsWith(QLatin1Char('\n'))) joined.chop(1);
    return joined;
}

// Only config is normalised here; the presets must have been normalised already, or they would not
// match.
KanataLevel level(const QString& config, const QList<std::pair<KanataLevel, QString>>& normalizedPresets) {
    const QString text = normalized(config);
    for (const auto& [level, preset] : normalizedPresets)
        if (preset == text) return level;
    return KanataLevel::custom;
}

KanataLevel level(const QString& config) {
    static const QList<std::pair<KanataLevel, QString>> presets = [] {
        QList<std::pair<KanataLevel, QString>> list;
        // A preset that cannot be read is left out, and a config equal to it then counts as
        // custom.
        for (KanataLevel level : {KanataLevel::beginner, KanataLevel::pro})
            if (const auto text = bundledConfig(level)) list.append({level, normalized(*text)});
        return list;
    }();
    return level(config, presets);
}

} // namespace KanataLevels
