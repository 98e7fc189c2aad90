/*
 * Holds the palette's own search sources and the rules for storing search settings. Triggers of
 * modes declared by sections live in one map that normally holds only values unlike their default;
 * trigger() fills in the default on reading, and setTrigger() and keepDeclared() take defaults out
 * again. Before saving, withTriggersOf() puts every declared trigger back, since toJson() writes
 * just what the map contains. Disabled sources are kept as a set of raw names and written as a
 * sorted list.
 */
#include "HaldenCore/Sections/SearchConfig.h"

#include <QStringList>

#include <algorithm>

namespace {

// Names and hints are decoded as UTF-8, but the section and module keys as Latin-1, so those two
// must stay plain ASCII to compare equal to keys written elsewhere.
GeneralSearchSourceEntry entry(GeneralSearchSource source, const char* name, const char* icon, const char* offHint,
                               const char* gatingSection, const char* moduleId, int position) {
    return {std::move(source), QString::fromUtf8(name), QString::fromUtf8(icon), QString::fromUtf8(offHint),
            QString::fromLatin1(gatingSection), QString::fromLatin1(moduleId), position};
}

} // namespace

// The reference stays valid for the life of the program. Positions jump from 7 to 12 and from 12
// to 14; a source declared by a section brings its own position, so check those before reusing a
// number.
const QList<GeneralSearchSourceEntry>& builtInSearchSources() {
    using S = GeneralSearchSource;
    const char* const ownMode = "Still available in its own filter mode.";
    static const QList<GeneralSearchSourceEntry> sources{
        entry(S::apps(), "Applications", "app.badge.checkmark", "Still available in app mode.", "", "", 0),
        entry(S::commands(), "Commands & Actions", "terminal", "Still available in command mode.", "", "", 1),
        entry(S::clipboard(), "Clipboard History", "doc.on.clipboard", "Still available in clipboard mode.", "", "", 2),
        entry(S::files(), "Files & Folders", "folder", "Still available in file mode.", "", "", 3),
        entry(S::web(), "Web Search", "globe", ownMode, "", "webSearch", 4),
        entry(S::ai(), "Ask AI", "sparkles", ownMode, "", "aiChat", 5),
        entry(S::calculator(), "Calculator & Conversions", "equal.circle", ownMode, "calculator", "calculator", 6),
        entry(S::timer(), "Timers", "timer", ownMode, "", "", 7),
        entry(S::reachy(), "Reachy", "figure.wave", ownMode, "", "reachy", 12),
        entry(S::systemSettings(), "Settings", "gearshape", "Still available in command mode.", "", "systemSettings", 14),
    };
    return sources;
}

GeneralSearchSource generalSearchSource(CommandItem::Category category) {
    using S = GeneralSearchSource;
    using C = CommandItem::Category;
    // There is no default case, so a compiler can warn when a category is added without a source.
    // Window and system entries count as commands. The calculator, timer, reachy and
    // systemSettings sources never come from here, as no category maps to them.
    switch (category) {
    case C::app: return S::apps();
    case C::command:
    case C::window:
    case C::system: return S::commands();
    case C::clipboard: return S::clipboard();
    case C::ai: return S::ai();
    case C::file: return S::files();
    case C::web: return S::web();
    }
    // Reached only by a value outside the enumerators listed above.
    return S::commands();
}

// A stored empty text counts as present and is returned as it is; only an absent key gives the
// default.
QString SearchConfig::trigger(const SectionPaletteEntry& entry) const {
    return moduleTriggers.value(entry.triggerKey, entry.defaultTrigger);
}

void SearchConfig::setTrigger(const SectionPaletteEntry& entry, const QString& text) {
    // Storing a default would make two configurations with the same effective triggers compare
    // unequal. With the default "tt ", setting "tt " removes the key and setting "x " stores it.
    if (text == entry.defaultTrigger) moduleTriggers.remove(entry.triggerKey);
    else moduleTriggers.insert(entry.triggerKey, text);
}

// Walks the declared entries rather than the stored map, so undeclared keys fall away. `sources`
// has to include the built-in sources too, or their switched-off state is dropped. A second call
// with the same arguments changes nothing.
void SearchConfig::keepDeclared(const QList<SectionPaletteEntry>& entries, const QList<GeneralSearchSourceEntry>& sources) {
    QMap<QString, QString> kept;
    for (const SectionPaletteEntry& e : entries)
        if (const auto it = moduleTriggers.constFind(e.triggerKey); it != moduleTriggers.cend() && *it != e.defaultTrigger)
            kept.insert(e.triggerKey, *it);
    moduleTriggers = kept;
    QSet<GeneralSearchSource> named;
    for (const GeneralSearchSourceEntry& s : sources)
        if (disabledGeneralSources.contains(s.source)) named.insert(s.source);
    disabledGeneralSources = named;
}

SearchConfig SearchConfig::withTriggersOf(const QList<SectionPaletteEntry>& entries) const {
    SearchConfig c = *this;
    // Fills the copy while trigger() reads from the original. The result holds defaults as well,
    // so it can compare unequal to the configuration it came from.
    for (const SectionPaletteEntry& e : entries) c.moduleTriggers.insert(e.triggerKey, trigger(e));
    return c;
}

// A length of 0 becomes 1, 9 becomes 6, and 2 stays 2.
qint64 SearchConfig::clampedFileSearchMinLength(qint64 length) {
    return std::clamp(length, minFileSearchLength, maxFileSearchLength);
}

// The keys of declared modes are not known here, so moduleTriggers stays empty and is left for a
// caller that has the section entries.
SearchConfig SearchConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    SearchConfig c;
    o.read("commandTrigger", c.commandTrigger);
    o.read("appTrigger", c.appTrigger);
    o.read("clipboardTrigger", c.clipboardTrigger);
    o.read("aiTrigger", c.aiTrigger);
    o.read("fileTrigger", c.fileTrigger);
    o.read("webTrigger", c.webTrigger);
    o.read("timerTrigger", c.timerTrigger);
    o.read("showFilterHints", c.showFilterHints);
    o.read("showPaletteLogo", c.showPaletteLogo);
    // Duplicates collapse; the whole configuration drops texts that name no source.
    for (const QString& text : o.value("disabledGeneralSources", QStringList())) c.disabledGeneralSources.insert(GeneralSearchSource(text));
    c.generalFileSearchMinLength = clampedFileSearchMinLength(o.value<qint64>("generalFileSearchMinLength", 2));
    return c;
}

QJsonValue SearchConfig::toJson() const {
    QStringList disabled;
    for (const GeneralSearchSource& s : disabledGeneralSources) disabled.append(s.rawValue());
    // QSet has no stable iteration order; sorting makes equal sets give the same list on every
    // save.
    disabled.sort();
    Json::Writer writer;
    // These keys share one object with the fixed ones below, so a section's triggerKey must not
    // reuse a name such as "timerTrigger".
    for (auto it = moduleTriggers.cbegin(); it != moduleTriggers.cend(); ++it) writer.set(it.key(), *it);
    return writer
        .set("commandTrigger", commandTrigger)
        .set("appTrigger", appTrigger)
        .set("clipboardTrigger", clipboardTrigger)
        .set("aiTrigger", aiTrigger)
        .set("fileTrigger", fileTrigger)
        .set("webTrigger", webTrigger)
        .set("timerTrigger", timerTrigger)
        .set("showFilterHints", showFilterHints)
        .set("showPaletteLogo", showPaletteLogo)
        .set("disabledGeneralSources", disabled)
        .set("generalFileSearchMinLength", generalFileSearchMinLength);
}
