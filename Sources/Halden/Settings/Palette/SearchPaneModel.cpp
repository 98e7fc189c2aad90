/*
 * Answers the pane's questions from a configuration passed in and changes one only where a caller
 * hands it over by reference. No state is kept here apart from the constant trigger table, so
 * results follow whatever the configuration holds at the moment of the call. Being listed and
 * being enabled are separate: the gate decides whether a source appears, the disabled set whether
 * it takes part.
 */
#include "Halden/Settings/Palette/SearchPaneModel.h"

#include <QTextBoundaryFinder>

namespace SearchPaneModel {

namespace {
// The gate of a source that is listed only while another setting is on; true for the always-listed ones.
bool gateIsOpen(const HaldenConfig& config, const GeneralSearchSourceEntry& entry) {
    // Ask AI hangs on a single flag rather than a section, so it is tested before the general
    // rule, where an empty gating section means always listed.
    if (entry.source == GeneralSearchSource::ai()) return config.aiProcessing.enableAIChatInPalette;
    return entry.gatingSection.isEmpty() || config.sectionEnabled(entry.gatingSection);
}
} // namespace

QList<GeneralSearchSource> availableSources(const HaldenConfig& config) {
    QList<GeneralSearchSource> sources;
    for (const GeneralSearchSourceEntry& entry : HaldenConfig::searchSources())
        if (gateIsOpen(config, entry)) sources << entry.source;
    return sources;
}

bool isSourceEnabled(const HaldenConfig& config, GeneralSearchSource source) {
    return config.search.isGeneralSourceEnabled(source);
}

void setSourceEnabled(HaldenConfig& config, GeneralSearchSource source, bool enabled) {
    // Only disabled sources are stored. Repeating a call changes nothing, since the set holds a
    // source once at most.
    if (enabled) config.search.disabledGeneralSources.remove(source);
    else config.search.disabledGeneralSources.insert(source);
}

std::optional<QString> sourceSubtitle(const HaldenConfig& config, GeneralSearchSource source) {
    if (isSourceEnabled(config, source)) return std::nullopt;
    return offHint(source);
}

bool showsMinimumLength(const HaldenConfig& config) { return isSourceEnabled(config, GeneralSearchSource::files()); }

QList<QNOption> minimumLengthOptions() {
    QList<QNOption> options{{qint64(1), QStringLiteral("1 character")}};
    for (qint64 n = 2; n <= SearchConfig::maxFileSearchLength; ++n)
        options.append({n, QString::number(n) + QStringLiteral(" characters")});
    return options;
}

QList<QNOption> decimalSeparatorOptions() {
    return {{QStringLiteral("both"), QStringLiteral("Both (. and ,)")},
            {QStringLiteral("dot"), QStringLiteral("Dot only (.)")},
            {QStringLiteral("comma"), QStringLiteral("Comma only (,)")}};
}

const QList<TriggerFieldEntry>& triggerFields() {
    // Each entry holds a pointer to member, so one loop can read or write all the triggers as
    // config.search.*entry.field. The list is built on the first call and shared by reference
    // afterwards.
    static const QList<TriggerFieldEntry> fields{
        {QStringLiteral("Commands"), QStringLiteral("terminal"), &SearchConfig::commandTrigger},
        {QStringLiteral("Apps"), QStringLiteral("app.badge.checkmark"), &SearchConfig::appTrigger},
        {QStringLiteral("Clipboard"), QStringLiteral("doc.on.clipboard"), &SearchConfig::clipboardTrigger},
        {QStringLiteral("AI"), QStringLiteral("sparkles"), &SearchConfig::aiTrigger},
        {QStringLiteral("Files"), QStringLiteral("folder"), &SearchConfig::fileTrigger},
        {QStringLiteral("Web"), QStringLiteral("globe"), &SearchConfig::webTrigger},
    };
    return fields;
}

QString keptTrigger(const QString& edited) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, edited);
    graphemes.toEnd();
    // For "ab" the last cluster starts at 1 and "b" is kept; for "a" it starts at 0. Cutting at a
    // cluster boundary keeps an emoji or accented letter made of several code units whole.
    const qsizetype lastStart = graphemes.toPreviousBoundary();
    // One cluster (or none): the text stays as typed.
    if (lastStart <= 0) return edited;
    return edited.mid(lastStart);
}

void reset(HaldenConfig& config) { config.search = SearchConfig{}; }

} // namespace SearchPaneModel
