#pragma once

#include "HaldenCore/Sections/SearchConfig.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct HaldenConfig;

// A palette filter mode, named by its key. The palette's own modes are named here (six character triggers and the
// timer's word trigger); a module's mode is declared by its section (`paletteEntry()`, HaldenConfig::paletteEntries()).
class FilterMode {
public:
    FilterMode() = default;
    explicit FilterMode(QString key) : m_key(std::move(key)) {}
    const QString& key() const { return m_key; }
    friend bool operator==(const FilterMode&, const FilterMode&) = default;
    friend bool operator<(const FilterMode& a, const FilterMode& b) { return a.m_key < b.m_key; }
    friend size_t qHash(const FilterMode& m, size_t seed = 0) { return ::qHash(m.m_key, seed); }

    static FilterMode command() { return FilterMode(QStringLiteral("command")); }
    static FilterMode app() { return FilterMode(QStringLiteral("app")); }
    static FilterMode clipboard() { return FilterMode(QStringLiteral("clipboard")); }
    static FilterMode ai() { return FilterMode(QStringLiteral("ai")); }
    static FilterMode file() { return FilterMode(QStringLiteral("file")); }
    static FilterMode web() { return FilterMode(QStringLiteral("web")); }
    static FilterMode timer() { return FilterMode(QStringLiteral("timer")); }
    // The mode a section declares.
    static FilterMode of(const SectionPaletteEntry& entry) { return FilterMode(entry.modeKey); }

private:
    QString m_key;
};

namespace FilterModes {
// Every mode, in this order: the six character triggers, then the word triggers.
const QList<FilterMode>& all();
const QList<FilterMode>& characterTriggered();
const QList<FilterMode>& wordTriggered();
QString key(const FilterMode& mode);
QString displayName(const FilterMode& mode);
QString placeholder(const FilterMode& mode);
QString iconName(const FilterMode& mode);
// The configured trigger as stored.
QString trigger(const FilterMode& mode, const SearchConfig& search);
std::optional<FilterMode> fromKey(const QString& key);
// Whether typing the mode's trigger enters it under `config` (some need their section switched on).
bool triggerIsOpen(const FilterMode& mode, const HaldenConfig& config);
// The modes general search offers to enter when the query is (the start of) their trigger, in mode order.
QList<FilterMode> enteredFromGeneralSearch(const HaldenConfig& config);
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
