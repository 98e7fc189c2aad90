/*
 * Decides which settings are listed, in what order and with which control, and turns control texts
 * into values. `groups` filters with `isListed`, collects by `groupName` and then sorts; the row
 * asks `control` for its widget and passes submitted text to one of the commit functions. Those
 * have two kinds of nothing: an empty optional means send nothing, while a value made by `none()`
 * is sent and clears the setting. Nothing here changes shared state.
 */
#include "Halden/Settings/Voice/OndelSettingsTabModel.h"

#include "Halden/Settings/Voice/OndelSettingFormat.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace OndelSettingsTabModel {

namespace {

// Code-point order of two texts (QString's operator< compares UTF-16 units, which differs past U+FFFF).
bool codePointLess(const QString& a, const QString& b) {
    // U+FF21 and U+1F600 show the difference: the second begins with the UTF-16 unit D83D and
    // would sort first by units, but by code point it comes last.
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

const QSet<QString>& managedElsewhere() {
    static const QSet<QString> keys{QStringLiteral("vocabulary_boost"), QStringLiteral("sound_effects"),
                                    QStringLiteral("sound_effect_volume"), QStringLiteral("sound_theme")};
    return keys;
}

bool isForOtherSystems(const QString& about) {
    // The note has to close the description: "Hold to talk (macOS)" counts, "(macOS) Hold to talk"
    // doesn't.
    if (!about.endsWith(QLatin1Char(')'))) return false;
    const qsizetype open = about.lastIndexOf(QLatin1Char('('));
    if (open < 0) return false;
    const QString note = about.mid(open);
    // A note such as "(Windows, Linux)" keeps the setting listed.
    return (note.contains(QLatin1String("macOS")) || note.contains(QLatin1String("Windows")))
           && !note.contains(QLatin1String("Linux"));
}

bool isListed(const OndelSetting& setting) {
    if (isForOtherSystems(setting.about)) return false;
    if (setting.kind == QLatin1String("shortcut")) return false;
    return !managedElsewhere().contains(setting.key);
}

QString groupName(const QString& key) {
    if (!key.contains(QLatin1Char('.'))) return QStringLiteral("General");
    // Empty pieces are skipped, so ".capture.fps" belongs to "Capture". A key such as "general.x"
    // lands in the same "General" group as the keys without a dot.
    const QStringList pieces = key.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // A key of dots only joins General.
    return pieces.isEmpty() ? QStringLiteral("General") : OndelSettingFormat::humanize(pieces.first());
}

QList<Group> groups(const QList<OndelSetting>& settings) {
    QMap<QString, QList<OndelSetting>> byName;
    QStringList names;
    for (const OndelSetting& s : settings) {
        if (!isListed(s)) continue;
        const QString name = groupName(s.key);
        // Must be asked before the next line, where `operator[]` creates the entry.
        if (!byName.contains(name)) names.append(name);
        byName[name].append(s);
    }
    // These are compared with the names `groupName` returns, so they have to be spelled as
    // `humanize` writes them.
    static const QStringList fixed{QStringLiteral("General"), QStringLiteral("Labs"), QStringLiteral("Meetings"),
                                   QStringLiteral("Capture"), QStringLiteral("Experimental")};
    QStringList others;
    for (const QString& n : names)
        if (!fixed.contains(n)) others.append(n);
    std::sort(others.begin(), others.end(), codePointLess);
    QStringList order;
    for (const QString& n : fixed)
        if (byName.contains(n)) order.append(n);
    order += others;

    QList<Group> result;
    for (const QString& name : order) {
        QList<OndelSetting> members = byName.value(name);
        // Stable, so settings with equal keys keep the order in which they came.
        std::stable_sort(members.begin(), members.end(),
                         [](const OndelSetting& a, const OndelSetting& b) { return codePointLess(a.key, b.key); });
        result.append({name, members});
    }
    return result;
}

Control control(const OndelSetting& setting) {
    // Tested first, so a setting that can't be written is read-only whatever its value or choices.
    if (!setting.writable) return Control::readOnly;
    using K = OndelSettingValue::Kind;
    switch (setting.value.kind) {
    case K::boolean: return Control::toggle;
    // The match is case-sensitive and may be anywhere in the key, as in "output_volume".
    case K::number: return setting.key.contains(QLatin1String("volume")) ? Control::slider : Control::numberField;
    case K::string: return setting.choices.isEmpty() ? Control::textField : Control::choice;
    case K::other: return Control::readOnly;
    case K::null: return setting.choices.isEmpty() ? Control::emptyField : Control::choice;
    }
    return Control::readOnly;
}

QString choiceCurrent(const OndelSetting& setting) {
    return setting.value.kind == OndelSettingValue::Kind::string ? setting.value.text : QString();
}

QList<ChoiceEntry> choiceEntries(const QString& key, const QString& current, const QStringList& choices) {
    QList<ChoiceEntry> entries;
    // The tag of "None" is empty, which is also what `choiceCurrent` gives for null, so a null
    // setting has an entry to select.
    if (current.isEmpty() || OndelSettingFormat::nullableChoiceKeys().contains(key)) entries.append({QStringLiteral("None"), {}});
    // Keeps a value outside the choices selectable: with "fr" current and the choices "en" and
    // "de", the entries are "fr", "En", "De", preceded by "None" only if the key may be cleared.
    if (!current.isEmpty() && !choices.contains(current)) entries.append({current, current});
    for (const QString& c : choices) entries.append({OndelSettingFormat::humanize(c), c});
    return entries;
}

OndelSettingValue choiceValue(const QString& tag) {
    return tag.isEmpty() ? OndelSettingValue::none() : OndelSettingValue::string(tag);
}

QString stripBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// There are three outcomes: blank text clears the setting, "12" sends 12, and "12a" sends nothing.
std::optional<OndelSettingValue> numberCommit(const QString& text) {
    const QString stripped = stripBlanks(text);
    if (stripped.isEmpty()) return OndelSettingValue::none();
    // The whole text must be the number: no grouping, no white space around it.
    for (QChar c : stripped)
        if (c.isSpace()) return std::nullopt;
    bool ok = false;
    const double value = stripped.toDouble(&ok);
    if (!ok) return std::nullopt;
    return OndelSettingValue::fromNumber(value);
}

std::optional<OndelSettingValue> textCommit(const QString& text) {
    const QString stripped = stripBlanks(text);
    return stripped.isEmpty() ? OndelSettingValue::none() : OndelSettingValue::string(stripped);
}

std::optional<OndelSettingValue> emptyFieldCommit(const QString& text) {
    const QString stripped = stripBlanks(text);
    // Unlike in `textCommit`, blank text sends nothing: this field stands for a setting that is
    // null already.
    if (stripped.isEmpty()) return std::nullopt;
    return OndelSettingValue::string(stripped);
}

QString numberText(double value) { return OndelSettingFormat::number(value); }

QString percent(double value) {
    // Rounding matters because products can fall just short: 0.29 * 100 is slightly below 29 and
    // would be cut to 28.
    const double scaled = std::round(value * 100);
    // The cast below is undefined for values that don't fit qint64, so non-finite and huge ones
    // get a dash.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15) return QStringLiteral("–");
    return QString::number(qint64(scaled)) + QLatin1Char('%');
}

} // namespace OndelSettingsTabModel
