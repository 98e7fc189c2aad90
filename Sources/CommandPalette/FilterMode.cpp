/*
 * Builds one fixed table of palette modes and answers questions about a mode from its row. The
 * table is put together on first use from the palette's own modes and the entries that sections
 * declare, and the mode lists are cut from it, so row order decides mode order. Lookups by mode go
 * through row() and give an empty or false answer for an unknown one. Whatever depends on settings
 * is read from the config passed with the call. The clipboard type filters at the end are
 * independent of the table.
 */
#include "CommandPalette/FilterMode.h"

#include "HaldenCore/Config/HaldenConfig.h"

namespace {
// A mode as the palette shows it; a declared one keeps its section's entry for its stored trigger.
struct ModeRow {
    FilterMode mode;
    QString displayName;
    QString placeholder;
    QString iconName;
    // Null in a declared row. trigger() relies on this: it reads through the pointer only when
    // `declared` is empty.
    QString SearchConfig::*ownTrigger = nullptr;
    std::optional<SectionPaletteEntry> declared;
};

ModeRow own(FilterMode mode, const char* name, const char* placeholder, const char* icon, QString SearchConfig::*trigger) {
    return {std::move(mode), QString::fromUtf8(name), QString::fromUtf8(placeholder), QString::fromUtf8(icon), trigger, std::nullopt};
}

// The palette's own modes, then the sections' in their places; the timer sits among the word triggers at its place.
const QList<ModeRow>& modeRows() {
    // Built once and never changed, so the pointers row() hands out stay valid, and entries are
    // read from the sections only at the first call.
    static const QList<ModeRow> rows = [] {
        using F = FilterMode;
        // These six must stay first and stay six: characterTriggered() and wordTriggered() split
        // the list at that index.
        QList<ModeRow> r{
            own(F::command(), "Commands", "Search commands…", "terminal", &SearchConfig::commandTrigger),
            own(F::app(), "Apps", "Search apps…", "app.badge.checkmark", &SearchConfig::appTrigger),
            own(F::clipboard(), "Clipboard", "Search clipboard…", "doc.on.clipboard", &SearchConfig::clipboardTrigger),
            own(F::ai(), "AI", "Ask AI…", "sparkles", &SearchConfig::aiTrigger),
            own(F::file(), "Files", "Search files…", "doc.text.magnifyingglass", &SearchConfig::fileTrigger),
            own(F::web(), "Web", "Search the web…", "globe", &SearchConfig::webTrigger),
        };
        const ModeRow timer = own(F::timer(), "Timer", "Set a timer…", "timer", &SearchConfig::timerTrigger);
        constexpr int timerPosition = 8;
        bool timerPlaced = false;
        for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
            // The timer goes before the first entry whose position is above 8: positions 7, 8, 9
            // give 7, 8, timer, 9. This expects entries in ascending position; they are appended
            // as they come, not sorted.
            if (!timerPlaced && e.modePosition > timerPosition) {
                r << timer;
                timerPlaced = true;
            }
            r << ModeRow{F::of(e), e.modeName, e.placeholder, e.modeIcon, nullptr, e};
        }
        // No entry lies beyond the timer's place, so it closes the list.
        if (!timerPlaced) r << timer;
        return r;
    }();
    return rows;
}

// Modes compare by key alone, so if two rows shared a key the earlier one would answer for both.
// Null when no row has the key.
const ModeRow* row(const FilterMode& mode) {
    for (const ModeRow& r : modeRows())
        if (r.mode == mode) return &r;
    return nullptr;
}
} // namespace

namespace FilterModes {
const QList<FilterMode>& all() {
    static const QList<FilterMode> list = [] {
        QList<FilterMode> l;
        for (const ModeRow& r : modeRows()) l.append(r.mode);
        return l;
    }();
    return list;
}
const QList<FilterMode>& characterTriggered() {
    static const QList<FilterMode> list = all().mid(0, 6);
    return list;
}
const QList<FilterMode>& wordTriggered() {
    static const QList<FilterMode> list = all().mid(6);
    return list;
}
QString key(const FilterMode& mode) { return mode.key(); }
QString displayName(const FilterMode& mode) {
    const ModeRow* r = row(mode);
    return r ? r->displayName : QString();
}
QString placeholder(const FilterMode& mode) {
    const ModeRow* r = row(mode);
    return r ? r->placeholder : QString();
}
QString iconName(const FilterMode& mode) {
    const ModeRow* r = row(mode);
    return r ? r->iconName : QString();
}
QString trigger(const FilterMode& mode, const SearchConfig& search) {
    const ModeRow* r = row(mode);
    if (!r) return {};
    // A declared mode's trigger is looked up by its section entry, an own mode's is read straight
    // from its SearchConfig member.
    return r->declared ? search.trigger(*r->declared) : search.*(r->ownTrigger);
}
std::optional<FilterMode> fromKey(const QString& key) {
    // FilterMode accepts any string as a key, so the table decides whether the key names a mode.
    if (const ModeRow* r = row(FilterMode(key))) return r->mode;
    return std::nullopt;
}
bool triggerIsOpen(const FilterMode& mode, const HaldenConfig& config) {
    const ModeRow* r = row(mode);
    // Own modes and declared ones without a gate are open whatever the config says; an unknown
    // mode is closed.
    if (!r || !r->declared || r->declared->triggerGate.isEmpty()) return r != nullptr;
    return config.sectionEnabled(r->declared->triggerGate);
}
QList<FilterMode> enteredFromGeneralSearch(const HaldenConfig& config) {
    QList<FilterMode> modes;
    for (const ModeRow& r : modeRows()) {
        // A declared mode must ask for this and have the section named by its mode key switched
        // on, which is a different key from the trigger gate above. Of the palette's own modes
        // only the timer is offered.
        const bool offered = r.declared ? r.declared->enteredFromGeneralSearch && config.sectionEnabled(r.declared->modeKey)
                                        : r.mode == FilterMode::timer();
        if (offered) modes << r.mode;
    }
    return modes;
}
} // namespace FilterModes

namespace ClipboardTypeFilters {
const QList<ClipboardTypeFilter>& all() {
    static const QList<ClipboardTypeFilter> list{ClipboardTypeFilter::text, ClipboardTypeFilter::image, ClipboardTypeFilter::file};
    return list;
}
QString rawValue(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("text");
    case ClipboardTypeFilter::image: return QStringLiteral("image");
    case ClipboardTypeFilter::file: return QStringLiteral("file");
    }
    return {};
}
QString displayName(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("Text");
    case ClipboardTypeFilter::image: return QStringLiteral("Images");
    case ClipboardTypeFilter::file: return QStringLiteral("Files");
    }
    return {};
}
QString iconName(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("doc.plaintext");
    case ClipboardTypeFilter::image: return QStringLiteral("photo");
    case ClipboardTypeFilter::file: return QStringLiteral("doc");
    }
    return {};
}
std::optional<ClipboardTypeFilter> fromRawValue(const QString& raw) {
    // Exact, case-sensitive inverse of rawValue(): "image" is found, while the display name
    // "Images" is not.
    for (ClipboardTypeFilter f : all())
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}
bool admits(ClipboardTypeFilter f, const std::optional<QString>& type) {
    // A row without a content type belongs to no filter, not even text.
    if (!type) return false;
    switch (f) {
    // Plain and rich text share one filter; a type not named in this switch is admitted by none.
    case ClipboardTypeFilter::text: return *type == QLatin1String("plainText") || *type == QLatin1String("richText");
    case ClipboardTypeFilter::image: return *type == QLatin1String("image");
    case ClipboardTypeFilter::file: return *type == QLatin1String("fileURL");
    }
    return false;
}
} // namespace ClipboardTypeFilters
