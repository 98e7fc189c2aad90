#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// A source of the palette's general (unfiltered) search, named by its raw value (the text stored in
// "disabledGeneralSources"). The palette's own sources are named here; a module's source is declared by its section
// (`paletteEntry()`), and `HaldenConfig::searchSources()` lists them all.
class GeneralSearchSource {
public:
    GeneralSearchSource() = default;
    explicit GeneralSearchSource(QString rawValue) : m_rawValue(std::move(rawValue)) {}
    const QString& rawValue() const { return m_rawValue; }
    friend bool operator==(const GeneralSearchSource&, const GeneralSearchSource&) = default;
    friend auto operator<=>(const GeneralSearchSource& a, const GeneralSearchSource& b) { return a.m_rawValue.compare(b.m_rawValue) <=> 0; }
    friend size_t qHash(const GeneralSearchSource& s, size_t seed = 0) { return ::qHash(s.m_rawValue, seed); }

    static GeneralSearchSource apps() { return GeneralSearchSource(QStringLiteral("apps")); }
    static GeneralSearchSource commands() { return GeneralSearchSource(QStringLiteral("commands")); }
    static GeneralSearchSource clipboard() { return GeneralSearchSource(QStringLiteral("clipboard")); }
    static GeneralSearchSource files() { return GeneralSearchSource(QStringLiteral("files")); }
    static GeneralSearchSource web() { return GeneralSearchSource(QStringLiteral("web")); }
    static GeneralSearchSource ai() { return GeneralSearchSource(QStringLiteral("ai")); }
    static GeneralSearchSource calculator() { return GeneralSearchSource(QStringLiteral("calculator")); }
    static GeneralSearchSource timer() { return GeneralSearchSource(QStringLiteral("timer")); }
    static GeneralSearchSource reachy() { return GeneralSearchSource(QStringLiteral("reachy")); }
    static GeneralSearchSource systemSettings() { return GeneralSearchSource(QStringLiteral("systemSettings")); }

private:
    QString m_rawValue;
};

// A general-search source as the settings list it.
struct GeneralSearchSourceEntry {
    GeneralSearchSource source;
    QString displayName;
    QString iconName; // a system symbol name
    QString offHint;  // shown under a source that is switched off
    QString gatingSection; // the root key whose `enabled` flag lists the source in the settings; empty: always listed
    QString moduleId;      // palette entries of this module belong to the source; empty: by category
    int position = 0;      // place in the settings' list
};

// What a module's section declares for the palette: its filter mode, whose trigger the search section stores under
// `triggerKey`, and its general-search source, if it has one.
struct SectionPaletteEntry {
    QString modeKey; // the filter mode's key
    QString modeName;
    QString placeholder;
    QString modeIcon;
    QString triggerKey; // the search section's key of the trigger
    QString defaultTrigger;
    int modePosition = 0; // place among the filter modes
    std::optional<GeneralSearchSourceEntry> source;
    QString triggerGate = {}; // the root key whose `enabled` flag the trigger needs; empty: always typed
    // Whether general search offers a "Search <mode>…" row for a query that is (the start of) its trigger, while the
    // section's `enabled` flag (root key `modeKey`) is on.
    bool enteredFromGeneralSearch = false;
    QString completionWord = {}; // what Tab completes such a row's query to; empty: the row is not completed
};

// The palette's own general-search sources, in the settings' order.
const QList<GeneralSearchSourceEntry>& builtInSearchSources();
// The source of a palette entry of a module that names no source, by its category.
GeneralSearchSource generalSearchSource(CommandItem::Category category);

// The "search" section: the palette's trigger texts, display switches and general-search sources.
// Triggers are stored as given (no trimming, no checks); the palette interprets them.
struct SearchConfig {
    static constexpr qint64 minFileSearchLength = 1;
    static constexpr qint64 maxFileSearchLength = 6;

    QString commandTrigger = QStringLiteral(">");
    QString appTrigger = QStringLiteral("@");
    QString clipboardTrigger = QStringLiteral("#");
    QString aiTrigger = QStringLiteral("/");
    QString fileTrigger = QStringLiteral("!");
    QString webTrigger = QStringLiteral(".");
    QString timerTrigger = QStringLiteral("t ");
    // The triggers of the modes that sections declare, by their stored key; one absent has its default.
    // The whole configuration keeps only declared keys, and only values unlike their default.
    QMap<QString, QString> moduleTriggers;
    bool showFilterHints = true;
    bool showPaletteLogo = true;
    // Any text as read; the whole configuration keeps only those that name a source.
    QSet<GeneralSearchSource> disabledGeneralSources;
    // Clamped to 1...6 when decoded or passed through clampedFileSearchMinLength; assignment keeps any value.
    qint64 generalFileSearchMinLength = 2;

    static qint64 clampedFileSearchMinLength(qint64 length);

    // A declared mode's trigger, and setting it (a value equal to the default is not kept apart).
    QString trigger(const SectionPaletteEntry& entry) const;
    void setTrigger(const SectionPaletteEntry& entry, const QString& text);
    // Keeps the triggers of `entries` only, without those equal to their default, and the disabled sources that
    // `sources` name; then every declared trigger written out is the one in effect.
    void keepDeclared(const QList<SectionPaletteEntry>& entries, const QList<GeneralSearchSourceEntry>& sources);
    // With every declared trigger present (as written to the file).
    SearchConfig withTriggersOf(const QList<SectionPaletteEntry>& entries) const;

    bool isGeneralSourceEnabled(const GeneralSearchSource& source) const { return !disabledGeneralSources.contains(source); }

    static SearchConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const SearchConfig&) const = default;
};
