/*
 * Holds the pane's and picker's decisions as functions of their arguments, with no state kept
 * between calls. One group builds the display texts; the other turns a stored list into a
 * selection and back, and matches entities against a query. An absent stored list means the
 * recommendations apply, while an empty one means nothing is chosen.
 */
#include "Halden/Settings/Integrations/HomeAssistantPaneModel.h"

#include <algorithm>

namespace HomeAssistantPaneModel {

QString countText(int entityCount) { return QStringLiteral("%1 entities cached").arg(entityCount); }
QString cachedText(int entityCount) { return QStringLiteral("✓ ") + countText(entityCount); }

QString statusText(const std::optional<QString>& statusMessage, int entityCount) {
    // A set message wins over the count, even when entities are cached.
    if (statusMessage) return *statusMessage;
    return entityCount < 1 ? notTested : cachedText(entityCount);
}

QString selectionSummary(const std::optional<QStringList>& enabledEntityIds, const QList<HAEntityInfo>& entities) {
    // Tests for presence, not content: an empty stored list over 12 entities gives "0 of 12", not
    // the recommended text.
    if (enabledEntityIds) return QStringLiteral("%1 of %2").arg(enabledEntityIds->size()).arg(entities.size());
    const auto recommended = std::count_if(entities.begin(), entities.end(), [](const HAEntityInfo& e) { return e.isRecommended; });
    return QStringLiteral("Recommended, %1 of %2").arg(recommended).arg(entities.size());
}

int hiddenEntityCount(const QList<HADomainCount>& domainCounts) {
    int hidden = 0;
    for (const HADomainCount& d : domainCounts)
        if (!d.isSupported) hidden += d.count;
    return hidden;
}

QString entitiesFooter(int hiddenEntityCount) {
    QString text = QStringLiteral("Choose which entities appear in the palette. Unavailable entities never show up.");
    // Zero adds no sentence. One gives "1 non-actionable entity is hidden." and three gives "3
    // non-actionable entities are hidden."
    if (hiddenEntityCount >= 1)
        text += QStringLiteral(" %1 non-actionable %2 hidden.")
                    .arg(hiddenEntityCount)
                    .arg(hiddenEntityCount == 1 ? QStringLiteral("entity is") : QStringLiteral("entities are"));
    return text;
}

QString subtitle(const HAEntityInfo& entity) {
    // Unavailability is tested first, so such an entity never shows its action count. A count
    // below 2 is left out as well.
    if (!entity.isAvailable) return entity.domainDisplayName + QStringLiteral(" · Unavailable");
    if (entity.actionCount >= 2) return QStringLiteral("%1 · %2 actions").arg(entity.domainDisplayName).arg(entity.actionCount);
    return entity.domainDisplayName;
}

QSet<QString> recommendedIds(const QList<HAEntityInfo>& entities) {
    QSet<QString> ids;
    for (const HAEntityInfo& e : entities)
        if (e.isRecommended) ids.insert(e.entityId);
    return ids;
}

QSet<QString> initialSelection(const std::optional<QStringList>& enabledEntityIds, const QList<HAEntityInfo>& entities) {
    if (enabledEntityIds) return QSet<QString>(enabledEntityIds->begin(), enabledEntityIds->end());
    return recommendedIds(entities);
}

// QSet has no dependable order, so sorting makes equal selections produce equal lists.
QStringList storedList(const QSet<QString>& selectedIds) {
    QStringList list(selectedIds.begin(), selectedIds.end());
    // QString's operator< compares UTF-16 code units: no locale, upper case first.
    std::sort(list.begin(), list.end());
    return list;
}

SearchKey searchKey(const HAEntityInfo& entity) {
    return {entity.displayName.toLower(), entity.entityId.toLower(), entity.domainDisplayName.toLower()};
}

QString normalizedQuery(const QString& query) { return query.trimmed().toLower(); }

// Both sides must already be lower-cased, since contains is case-sensitive here. The query has to
// lie within one field: "light" matches the id "light.desk", but words split between name and
// domain do not match.
bool matches(const SearchKey& key, const QString& normalizedQuery) {
    return normalizedQuery.isEmpty() || key.name.contains(normalizedQuery) || key.id.contains(normalizedQuery) ||
           key.domain.contains(normalizedQuery);
}

} // namespace HomeAssistantPaneModel
