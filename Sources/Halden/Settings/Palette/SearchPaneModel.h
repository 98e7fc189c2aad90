#pragma once

#include "HaldenCore/Config/SearchSources.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"

#include <QList>
#include <QString>

#include <optional>

// What the Search Palette pane lists and how its controls change the configuration. Plain functions over values:
// the pane reads the current configuration, calls these and assigns the result back.
namespace SearchPaneModel {

// The general-search sources the pane lists, in case order: all but those whose gate is off (Ask AI needs
// "Ask AI in Search", the calculator its switch, the integrations their own section).
QList<GeneralSearchSource> availableSources(const HaldenConfig& config);
bool isSourceEnabled(const HaldenConfig& config, GeneralSearchSource source);
// Removes the source from the disabled set, or adds it; a hidden source keeps whatever state it had.
void setSourceEnabled(HaldenConfig& config, GeneralSearchSource source, bool enabled);
// The subtitle of a source row: its off hint while it is switched off, none while on.
std::optional<QString> sourceSubtitle(const HaldenConfig& config, GeneralSearchSource source);

// Whether the "Search Files After" row is shown (only while files take part in general search).
bool showsMinimumLength(const HaldenConfig& config);
// 1 "1 character", then 2 … 6 "<n> characters".
QList<QNOption> minimumLengthOptions();
QList<QNOption> decimalSeparatorOptions();

// One of the six trigger fields: label, symbol and the trigger it edits.
struct TriggerFieldEntry {
    QString label;
    QString symbol;
    QString SearchConfig::*field;
};
const QList<TriggerFieldEntry>& triggerFields();

// The text a trigger field keeps after an edit: the last user-perceived character of a text of two or more,
// otherwise the text as it is (empty included).
QString keptTrigger(const QString& edited);

// Puts the whole "search" section back to its defaults; every other section keeps its values.
void reset(HaldenConfig& config);

} // namespace SearchPaneModel
