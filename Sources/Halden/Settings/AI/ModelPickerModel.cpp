/*
 * Turns the loaded provider groups, the current selection, the query and the browsed scope into
 * sections of rows, and works out how the highlight moves over them. sections() takes one of two
 * paths: with search terms it looks through the groups together, without them it lays out a single
 * group. rows() flattens the sections in display order, and moveHighlight() and submitted() work
 * on that flat list, matching rows by Row::id(). Nothing is remembered between calls, so a
 * highlight may name a row that has since dropped out of the list.
 */
#include "Halden/Settings/AI/ModelPickerModel.h"

#include <QMap>
#include <QRegularExpression>

namespace ModelPickerModel {

QStringList terms(const QString& query) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return query.toLower().split(space, Qt::SkipEmptyParts);
}

QString vendorKey(const QString& model) {
    const QStringList pieces = model.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.size() >= 2 ? pieces.first() : QString();
}

QString displayName(const Row& row) {
    const QString name = AIProviderKind::displayName(row.model);
    // Cut only when the provider kind knows no nicer name: vendor "acme" takes five characters off
    // "acme/rocket-2" and leaves "rocket-2". Rows without a vendor keep the whole identifier.
    if (row.vendor && name == row.model) return row.model.mid(row.vendor->size() + 1);
    return name;
}

std::optional<QString> secondLine(const Row& row) {
    const QString name = displayName(row);
    // A name that is just the tail of the identifier adds nothing, so "rocket-2" for
    // "acme/rocket-2" gets no second line.
    if (name == row.model || row.model.endsWith(QLatin1Char('/') + name)) return std::nullopt;
    return row.model;
}

std::optional<ModelGroup> browsedGroup(const QList<ModelGroup>& groups, const QString& scope) {
    for (const ModelGroup& g : groups)
        if (g.id == scope) return g;
    if (groups.isEmpty()) return std::nullopt;
    return groups.first();
}

QString initialScope(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection) {
    // The group id is not checked against the groups here; browsedGroup() falls back to the first
    // group when it is not among them.
    if (selection) return selection->groupId;
    return groups.isEmpty() ? QString() : groups.first().id;
}

static QList<Section> searchSections(const QList<ModelGroup>& groups, const QStringList& words) {
    QList<Section> out;
    for (const ModelGroup& g : groups) {
        Section s{g.id, std::nullopt, std::nullopt, {}};
        if (groups.size() >= 2) {
            s.title = g.title;
            s.kind = g.kind;
        }
        for (const QString& model : g.models) {
            const Row row{g.id, model, std::nullopt};
            // The space stops a term from matching across the end of the name and the start of the
            // identifier, as terms never contain white space. Words may match in any order:
            // "rocket acme" finds "acme/rocket-2".
            const QString text = (displayName(row) + QLatin1Char(' ') + model).toLower();
            if (std::all_of(words.begin(), words.end(), [&](const QString& t) { return text.contains(t); })) s.rows.append(row);
        }
        if (!s.rows.isEmpty()) out.append(s);
    }
    return out;
}

static QList<Section> browseSections(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection,
                                     const QString& scope) {
    const auto group = browsedGroup(groups, scope);
    if (!group) return {};
    QStringList recommended;
    for (const AIProviderKind::Model& m : group->kind.curatedModels())
        if (group->models.contains(m.id) && !recommended.contains(m.id)) recommended.append(m.id);
    // A selected model that is already recommended keeps its place; any other one the group offers
    // goes to the front.
    if (selection && selection->groupId == group->id && group->models.contains(selection->model) &&
        !recommended.contains(selection->model))
        recommended.prepend(selection->model);
    QStringList rest;
    for (const QString& m : group->models)
        if (!recommended.contains(m)) rest.append(m);

    QList<Section> out;
    if (!recommended.isEmpty()) {
        Section s{QStringLiteral("recommended"), std::nullopt, std::nullopt, {}};
        if (!rest.isEmpty()) s.title = QStringLiteral("Recommended");
        for (const QString& m : recommended) s.rows.append({group->id, m, std::nullopt});
        out.append(s);
    }
    if (rest.isEmpty()) return out;
    QMap<QString, QStringList> byVendor; // QString's operator< compares code units: the empty key first
    for (const QString& m : rest) byVendor[vendorKey(m)].append(m);
    // Splitting needs at least 13 remaining models and two vendor keys: 12 models from three
    // vendors stay one list, 13 from two are split.
    if (rest.size() < 13 || byVendor.size() < 2) {
        Section s{QStringLiteral("all"), std::nullopt, std::nullopt, {}};
        if (!recommended.isEmpty()) s.title = QStringLiteral("All Models");
        for (const QString& m : rest) s.rows.append({group->id, m, std::nullopt});
        out.append(s);
        return out;
    }
    for (auto it = byVendor.cbegin(); it != byVendor.cend(); ++it) {
        Section s{QStringLiteral("vendor-") + it.key(), it.key().isEmpty() ? QStringLiteral("Other") : it.key(), std::nullopt, {}};
        for (const QString& m : it.value())
            s.rows.append({group->id, m, it.key().isEmpty() ? std::nullopt : std::optional<QString>(it.key())});
        out.append(s);
    }
    return out;
}

QList<Section> sections(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection,
                        const QString& query, const QString& scope) {
    const QStringList words = terms(query);
    return words.isEmpty() ? browseSections(groups, selection, scope) : searchSections(groups, words);
}

QList<Row> rows(const QList<Section>& sections) {
    QList<Row> out;
    for (const Section& s : sections) out.append(s.rows);
    return out;
}

std::optional<QString> moveHighlight(const std::optional<QString>& highlighted, int step, const QList<Row>& rows) {
    // first() and last() below need at least one row, so an empty list hands the highlight back
    // unchanged.
    if (rows.isEmpty()) return highlighted;
    qsizetype at = -1;
    if (highlighted)
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].id() == *highlighted) {
                at = i;
                break;
            }
    if (at < 0) return step > 0 ? rows.first().id() : rows.last().id();
    // With five rows and the last one highlighted, a step of +1 gives 5 and is held at 4.
    return rows[std::clamp<qsizetype>(at + step, 0, rows.size() - 1)].id();
}

std::optional<Row> submitted(const std::optional<QString>& highlighted, const QList<Row>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    if (highlighted)
        for (const Row& r : rows)
            if (r.id() == *highlighted) return r;
    return rows.first();
}

QString emptyMessage(const QString& query) {
    // Judged by terms, not by length, so a query of blanks counts as not searching, just as in
    // sections().
    if (!terms(query).isEmpty()) return QStringLiteral("No models match \u201C%1\u201D.").arg(query);
    return QStringLiteral("No models loaded yet.");
}

} // namespace ModelPickerModel
