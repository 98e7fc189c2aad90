#pragma once

#include "CommandPalette/Integrations/HomeAssistantModule.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// What the Home Assistant pane and its entity picker show and decide, without widgets.
namespace HomeAssistantPaneModel {
inline const QString notTested = QStringLiteral("Not tested yet");
inline const QString refreshing = QStringLiteral("Refreshing entities…");
inline const QString noneFound = QStringLiteral("No entities found. Check the URL and token.");
inline const QString emptyPlaceholder = QStringLiteral("eyJhbGciOi…");

// "7 entities cached", and after a fetch that did not fail "✓ 7 entities cached".
QString countText(int entityCount);
QString cachedText(int entityCount);
QString statusText(const std::optional<QString>& statusMessage, int entityCount);
// "5 of 12" for a stored list (ids no longer found still count), "Recommended, 5 of 12" without one.
QString selectionSummary(const std::optional<QStringList>& enabledEntityIds, const QList<HAEntityInfo>& entities);
// Entities of domains the palette cannot act on.
int hiddenEntityCount(const QList<HADomainCount>& domainCounts);
QString entitiesFooter(int hiddenEntityCount);
// "Lights", "Lights · 3 actions", "Lights · Unavailable".
QString subtitle(const HAEntityInfo& entity);

QSet<QString> recommendedIds(const QList<HAEntityInfo>& entities);
// The stored list when there is one (unknown ids included), else the recommended entities.
QSet<QString> initialSelection(const std::optional<QStringList>& enabledEntityIds, const QList<HAEntityInfo>& entities);
// What a save stores: always a list, sorted by character code ("Light.c" before "light.a").
QStringList storedList(const QSet<QString>& selectedIds);

// The lower-cased texts a query is matched against, made once per picker.
struct SearchKey {
    QString name;
    QString id;
    QString domain;
};
SearchKey searchKey(const HAEntityInfo& entity);
// The query as matched: trimmed and lower-cased; empty matches everything.
QString normalizedQuery(const QString& query);
// Whether the name, the id or the domain name holds the normalized query; the state is never searched.
bool matches(const SearchKey& key, const QString& normalizedQuery);
} // namespace HomeAssistantPaneModel
