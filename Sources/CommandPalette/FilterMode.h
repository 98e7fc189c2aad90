#pragma once

#include "HaldenCore/Sections/SearchConfig.h"

#include <QList>
#include <QString>

#include <optional>

// The palette's thirteen filter modes, in this order: six character triggers, then seven word triggers.
enum class FilterMode {
    command, app, clipboard, ai, file, web,
    github, whatsapp, timer, obsidian, betterDisplay, homeAssistant, timeTracking,
};

namespace FilterModes {
const QList<FilterMode>& all();
const QList<FilterMode>& characterTriggered();
const QList<FilterMode>& wordTriggered();
QString key(FilterMode mode);
QString displayName(FilterMode mode);
QString placeholder(FilterMode mode);
QString iconName(FilterMode mode);
// The configured trigger as stored.
QString trigger(FilterMode mode, const SearchConfig& search);
std::optional<FilterMode> fromKey(const QString& key);
} // namespace FilterModes

// The clipboard type filter of clipboard mode.
enum class ClipboardTypeFilter { text, image, file };

namespace ClipboardTypeFilters {
const QList<ClipboardTypeFilter>& all();
QString rawValue(ClipboardTypeFilter filter);
QString displayName(ClipboardTypeFilter filter);
QString iconName(ClipboardTypeFilter filter);
std::optional<ClipboardTypeFilter> fromRawValue(const QString& raw);
// Whether a clipboard row's "contentType" belongs to the filter.
bool admits(ClipboardTypeFilter filter, const std::optional<QString>& contentType);
} // namespace ClipboardTypeFilters

// Four whole numbers that rank a palette row.
struct ScoreTuple {
    int fuzzy = 0;
    int frecency = 0;
    int bonus = 0;
    int total = 0;
    bool operator==(const ScoreTuple&) const = default;
};
