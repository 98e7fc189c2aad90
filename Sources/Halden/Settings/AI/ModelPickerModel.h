#pragma once

#include "HaldenCore/AI/AIProviderKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One provider's models offered by the model picker.
struct ModelGroup {
    QString id;
    QString title;
    AIProviderKind kind = AIProviderKind::custom;
    QStringList models;
    bool operator==(const ModelGroup&) const = default;
};

// The picker's current choice.
struct ModelSelection {
    QString groupId;
    QString model;
    bool operator==(const ModelSelection&) const = default;
};

// What the model picker lists for a query and a browsed group: recommended models first, long lists split by
// vendor, every group searched while there are search terms. Pure; derived anew on every keystroke.
namespace ModelPickerModel {

struct Row {
    QString groupId;
    QString model;
    std::optional<QString> vendor; // only in vendor sections
    QString id() const { return groupId + QLatin1Char('|') + model; }
    bool operator==(const Row&) const = default;
};

struct Section {
    QString id;
    std::optional<QString> title;
    std::optional<AIProviderKind> kind;
    QList<Row> rows;
};

// Lower-cased query split at white space.
QStringList terms(const QString& query);
// The vendor of "acme/rocket-2" is "acme"; identifiers without two non-empty pieces have the empty key.
QString vendorKey(const QString& model);
QString displayName(const Row& row);
// The second line of a row, when it says more than the name.
std::optional<QString> secondLine(const Row& row);
// The group browsed for a scope: the one with that id, else the first (none without groups).
std::optional<ModelGroup> browsedGroup(const QList<ModelGroup>& groups, const QString& scope);
// The starting scope: the selection's group, else the first group's id, else empty.
QString initialScope(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection);

QList<Section> sections(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection,
                        const QString& query, const QString& scope);
QList<Row> rows(const QList<Section>& sections);

// The highlight after an arrow key (+1 down, -1 up): first or last row when nothing listed is highlighted,
// held at the ends; none when there are no rows.
std::optional<QString> moveHighlight(const std::optional<QString>& highlighted, int step, const QList<Row>& rows);
// What Return picks: the highlighted row, else the first row.
std::optional<Row> submitted(const std::optional<QString>& highlighted, const QList<Row>& rows);
// "No models match “<query>”." while searching, else "No models loaded yet.".
QString emptyMessage(const QString& query);

} // namespace ModelPickerModel
