/*
 * Finds, reads and replaces single top-level `key: value` lines in Espanso's settings text. A read
 * goes from the key's name through lineOf to the YAML scalar reader, and the typed getters add a
 * default or a fixed spelling to that string. A change goes through setting, which rewrites the
 * key's line or appends one and returns a new document. makeHeadless connects this to the disk: it
 * reads the text, applies headless, and hands the text it read to write, so that a file changed in
 * between is noticed.
 */
#include "HaldenCore/Keyboard/EspansoSettingsDocument.h"

#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/EspansoYaml.h"

#include <QStringList>

#include <algorithm>

using namespace EspansoYaml;

namespace {

// The index of the key's line: at column 0, the key, a colon, then the end of the line, a space or a tab.
std::optional<qsizetype> lineOf(const QString& key, const QStringList& lines) {
    // When a key occurs twice, the first line wins for reading and for setting. The size test
    // comes before the index, so a line holding just the key is skipped; `backend_x: 1` does not
    // match `backend`, because the character after the key is `_`.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != QLatin1Char(':')) continue;
        // `backend:Auto` is not accepted: in YAML a colon directly followed by text does not end a
        // plain key.
        if (line.size() == key.size() + 1 || line[key.size() + 1] == QLatin1Char(' ') || line[key.size() + 1] == QLatin1Char('\t'))
            return i;
    }
    return std::nullopt;
}

// Writes a value bare only when it consists of ASCII letters, digits and `_+-.`, so `ALT+SPACE`
// stays as it is and `a b` becomes `"a b"`. An empty value needs the quotes, since YAML reads
// nothing after the colon as null.
QString yamlScalar(const QString& value, bool quoted) {
    const bool plain = !quoted && !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || QStringLiteral("_+-.").contains(c);
    });
    return plain ? value : jsonLiteral(value);
}

} // namespace

QString EspansoSettingsError::description() const {
    return kind == Kind::changedOnDisk ? QStringLiteral("Espanso's config file changed outside Quorlin and was reloaded.") : message;
}

QString EspansoSettingsDocument::rawValue(Key key) {
    switch (key) {
    case Key::toggleKey: return QStringLiteral("toggle_key");
    case Key::searchShortcut: return QStringLiteral("search_shortcut");
    case Key::showIcon: return QStringLiteral("show_icon");
    case Key::showNotifications: return QStringLiteral("show_notifications");
    case Key::backend: return QStringLiteral("backend");
    case Key::undoBackspace: return QStringLiteral("undo_backspace");
    case Key::preserveClipboard: return QStringLiteral("preserve_clipboard");
    }
    return {};
}

// Inverts rawValue by trying each key of this list, so a new key has to be added here as well as
// to the switch.
std::optional<EspansoSettingsDocument::Key> EspansoSettingsDocument::keyFromRawValue(const QString& raw) {
    for (Key key : {Key::toggleKey, Key::searchShortcut, Key::showIcon, Key::showNotifications, Key::backend,
                    Key::undoBackspace, Key::preserveClipboard})
        if (rawValue(key) == raw) return key;
    return std::nullopt;
}

// None covers two cases that callers cannot tell apart: the key has no line, or its value is not a
// single-line scalar.
std::optional<QString> EspansoSettingsDocument::string(Key key) const {
    const QString name = rawValue(key);
    const QStringList lines = EspansoYaml::lines(m_source);
    const auto index = lineOf(name, lines);
    if (!index) return std::nullopt;
    return scalar(lines[*index].mid(name.size() + 1));
}

// Words other than true and false, such as `yes`, give none, so the inline getters fall back to
// their default of true for them.
std::optional<bool> EspansoSettingsDocument::boolean(Key key) const {
    const auto value = string(key);
    if (!value) return std::nullopt;
    if (value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (value->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// `left_cmd` is returned as `LEFT_META`: upper-casing comes first, so that the replacement finds
// `cmd` in any case.
QString EspansoSettingsDocument::toggleKey() const {
    const auto value = string(Key::toggleKey);
    if (!value) return QStringLiteral("OFF");
    return value->toUpper().replace(QLatin1String("CMD"), QLatin1String("META"));
}

// None means switched off here, not missing; a missing or unreadable value counts as ALT+SPACE.
std::optional<QString> EspansoSettingsDocument::searchShortcut() const {
    const QString value = string(Key::searchShortcut).value_or(QStringLiteral("ALT+SPACE"));
    if (value == QLatin1String("OFF") || value == QLatin1String("off")) return std::nullopt;
    return value;
}

// Known names come back in one spelling, `inject` as `Inject`; an unknown one is returned as
// written.
QString EspansoSettingsDocument::backend() const {
    const auto value = string(Key::backend);
    if (!value) return QStringLiteral("Auto");
    for (const char* known : {"Auto", "Clipboard", "Inject"})
        if (value->compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return QString::fromLatin1(known);
    return *value;
}

EspansoSettingsDocument EspansoSettingsDocument::setting(Key key, const QString& value) const {
    const QString name = rawValue(key);
    QStringList lines = EspansoYaml::lines(m_source);
    const auto index = lineOf(name, lines);
    if (!index) {
        QString text = m_source;
        // Without this line feed the new key would be glued to an unfinished last line.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        return EspansoSettingsDocument(text + name + QStringLiteral(": ") + yamlScalar(value, false) + QLatin1Char('\n'));
    }
    // The old double quotes and the comment survive the change: setting Inject on `backend: "Auto"
    // # mine` gives `backend: "Inject" # mine`, with one space before the comment.
    const Split old = splitComment(lines[*index].mid(name.size() + 1));
    lines[*index] = name + QStringLiteral(": ") + yamlScalar(value, old.value.startsWith(QLatin1Char('"'))) +
                    (old.comment ? QLatin1Char(' ') + *old.comment : QString());
    return EspansoSettingsDocument(lines.join(QLatin1Char('\n')));
}

bool EspansoSettingsDocument::canSetInPlace(Key key) const {
    const QStringList lines = EspansoYaml::lines(m_source);
    // Looks at the first line with content only. If it opens a flow mapping, keys are not on lines
    // of their own and a line appended after it would not belong to the mapping.
    for (const QString& line : lines) {
        if (isBlankOrComment(line)) continue;
        if (trimmed(line).startsWith(QLatin1Char('{'))) return false;
        break;
    }
    const QString name = rawValue(key);
    const auto index = lineOf(name, lines);
    if (!index) return true;
    const QString value = trimmed(splitComment(lines[*index].mid(name.size() + 1)).value);
    // An empty value or one of these first characters can mean that the value continues on later
    // lines, which replacing the key's line would leave behind. A missing key passed above,
    // because setting appends it.
    return !value.isEmpty() && !QStringLiteral("|>{[&*!").contains(value[0]);
}

// All three keys are tested before the first change, so the edit is made completely or not at all.
EspansoSettingsDocument EspansoSettingsDocument::headless() const {
    if (!canSetInPlace(Key::showIcon) || !canSetInPlace(Key::showNotifications) || !canSetInPlace(Key::searchShortcut))
        return *this;
    EspansoSettingsDocument result = *this;
    // A missing key counts as on and is therefore written out as false. A value that is already
    // off keeps its line, so applying this to its own result changes nothing.
    if (result.boolean(Key::showIcon).value_or(true)) result = result.setting(Key::showIcon, QStringLiteral("false"));
    if (result.boolean(Key::showNotifications).value_or(true))
        result = result.setting(Key::showNotifications, QStringLiteral("false"));
    if (result.searchShortcut()) result = result.setting(Key::searchShortcut, QStringLiteral("off"));
    return result;
}

Result<bool, EspansoSettingsError> EspansoSettingsDocument::makeHeadless(const QString& path) {
    const auto current = readEspansoFile(path, QString());
    if (!current) return failure(EspansoSettingsError{EspansoSettingsError::Kind::io, current.error()});
    const EspansoSettingsDocument result = EspansoSettingsDocument(*current).headless();
    // Equal text means there was nothing to switch off, and the file is not written.
    if (result.source() == *current) return false;
    if (auto written = result.write(path, *current); !written) return failure(written.error());
    return true;
}

Result<void, EspansoSettingsError> EspansoSettingsDocument::write(const QString& path, const QString& replacing) const {
    const auto written = writeEspansoFileIfUnchanged(path, m_source, replacing, QString());
    if (!written) return failure(EspansoSettingsError{EspansoSettingsError::Kind::io, written.error()});
    if (!*written) return failure(EspansoSettingsError{EspansoSettingsError::Kind::changedOnDisk, {}});
    return {};
}
