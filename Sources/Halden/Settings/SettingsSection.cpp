/*
 * Answers questions about settings sections from the table in SettingsPanes::entries(): their
 * order, titles, icons and sidebar groups. Whether a section is listed depends on its integration
 * id, the configuration flag for that id and, for one integration, what the system offers. The
 * sidebar groups draw on the same table but arrange integrations by title.
 */
#include "Halden/Settings/SettingsSection.h"

#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/AppleShortcuts.h"
#include "Platform/PlatformRegistry.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {
// Debug builds stop on an unknown section; release builds fall back to the first entry, so the
// table must not be empty.
const SettingsPaneEntry& entryOf(SettingsSection section) {
    const SettingsPaneEntry* e = SettingsPanes::entry(section);
    Q_ASSERT_X(e, "SettingsSections", "a section without an entry");
    return e ? *e : SettingsPanes::entries().front();
}
} // namespace

namespace SettingsSections {

// Built on the first call and kept for the rest of the run, so the entries must be complete by
// then.
const QList<SettingsSection>& allCases() {
    static const QList<SettingsSection> cases = [] {
        QList<SettingsSection> list;
        for (const SettingsPaneEntry& e : SettingsPanes::entries()) list << e.section;
        return list;
    }();
    return cases;
}

QString rawValue(SettingsSection section) {
    const std::string_view raw = section.rawValue();
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

std::optional<SettingsSection> fromRawValue(const QString& text) {
    for (SettingsSection s : allCases())
        if (text == QLatin1String(s.rawValue().data(), qsizetype(s.rawValue().size()))) return s;
    return std::nullopt;
}

QString title(SettingsSection section) { return QString::fromLatin1(entryOf(section).title); }
QString iconName(SettingsSection section) { return QString::fromLatin1(entryOf(section).iconName); }

QString integrationId(SettingsSection section) {
    const char* id = entryOf(section).integrationId;
    // A null id in the entry becomes an empty string, which isListed() takes as "no flag, always
    // listed".
    return id ? QString::fromLatin1(id) : QString();
}

// The comparison is with the integration id, not the section's raw value. The tool is looked up on
// each call, so the answer follows its current availability.
bool isOfferedHere(const QString& integrationId) {
    if (integrationId != QLatin1String("shortcuts")) return true;
    const auto tool = PlatformRegistry::shared().get<AppleShortcuts>();
    return tool && tool->isAvailable();
}

bool isListed(SettingsSection section, const HaldenConfig& config) {
    const QString id = integrationId(section);
    // The flag is tested first, so the platform is asked only about enabled integrations.
    return id.isEmpty() || (config.isIntegrationEnabled(id) && isOfferedHere(id));
}

QList<SettingsSection> visibleSections(const HaldenConfig& config) {
    QList<SettingsSection> listed;
    for (SettingsSection s : allCases())
        if (isListed(s, config)) listed << s;
    return listed;
}

} // namespace SettingsSections

namespace SettingsSidebarGroups {

const QList<SettingsSidebarGroup>& allCases() {
    // Written out by hand in sidebar order; a new enumerator has to be added here as well as in
    // the two switches below.
    static const QList<SettingsSidebarGroup> cases = {SettingsSidebarGroup::essentials, SettingsSidebarGroup::builtIn,
                                                      SettingsSidebarGroup::integrations, SettingsSidebarGroup::advanced};
    return cases;
}

QString rawValue(SettingsSidebarGroup group) {
    switch (group) {
    case SettingsSidebarGroup::essentials: return QStringLiteral("essentials");
    case SettingsSidebarGroup::builtIn: return QStringLiteral("builtIn");
    case SettingsSidebarGroup::integrations: return QStringLiteral("integrations");
    case SettingsSidebarGroup::advanced: return QStringLiteral("advanced");
    }
    return {};
}

QString header(SettingsSidebarGroup group) {
    switch (group) {
    case SettingsSidebarGroup::essentials: return QStringLiteral("Essentials");
    case SettingsSidebarGroup::builtIn: return QStringLiteral("Built In");
    case SettingsSidebarGroup::integrations: return QStringLiteral("Integrations");
    case SettingsSidebarGroup::advanced: return {};
    }
    return {};
}

QList<SettingsSection> sections(SettingsSidebarGroup group) {
    QList<SettingsSection> list;
    // The store is left out whatever group its entry names and appended once below, so sorting
    // cannot move it from the end.
    for (const SettingsPaneEntry& e : SettingsPanes::entries())
        if (e.group == group && e.section != SettingsSection::integrationStore) list << e.section;
    if (group == SettingsSidebarGroup::integrations) {
        // Titles in a fixed Latin-script collation, so the order does not move with the user's locale; the store
        // comes last.
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Titles that differ only in case compare equal, and the stable sort keeps those in entry
        // order.
        std::stable_sort(list.begin(), list.end(), [&](SettingsSection a, SettingsSection b) {
            return collator.compare(SettingsSections::title(a), SettingsSections::title(b)) < 0;
        });
        list << SettingsSection::integrationStore;
    }
    return list;
}

} // namespace SettingsSidebarGroups
