#include "Halden/Settings/Apps/AppPickerModel.h"

#include <QCollator>

#include <algorithm>

namespace AppPicker {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
} // namespace

QList<Entry> prepare(QList<CommandItem> items, const QHash<QString, QString>& iconNames) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const CommandItem& a, const CommandItem& b) { return collator.compare(a.title, b.title) < 0; });
    QList<Entry> entries;
    entries.reserve(items.size());
    for (CommandItem& item : items) {
        Entry e;
        e.lowerTitle = item.title.toLower();
        e.lowerBundleId = item.iconBundleId.value_or(QString()).toLower();
        e.initials = initials(e.lowerTitle);
        if (item.iconBundleId)
            if (const auto icon = iconNames.constFind(*item.iconBundleId); icon != iconNames.cend()) e.iconName = *icon;
        e.item = std::move(item);
        entries.append(std::move(e));
    }
    return entries;
}

QString normalizedQuery(const QString& query) {
    qsizetype start = 0, end = query.size();
    while (start < end && isBlank(query[start])) ++start;
    while (end > start && isBlank(query[end - 1])) --end;
    return query.mid(start, end - start).toLower();
}

QString initials(const QString& title) {
    QString out;
    bool atStart = true;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (isBlank(c)) {
            atStart = true;
            continue;
        }
        if (!atStart) continue;
        atStart = false;
        out += c;
        if (c.isHighSurrogate() && i + 1 < title.size()) out += title[i + 1];
    }
    return out;
}

bool matches(const Entry& entry, const QString& q) {
    if (q.isEmpty()) return true;
    return entry.lowerTitle.contains(q) || (!entry.lowerBundleId.isEmpty() && entry.lowerBundleId.contains(q)) ||
           entry.initials.contains(q);
}

std::optional<QString> identifier(const CommandItem& item) {
    if (item.iconBundleId) return item.iconBundleId;
    if (item.subtitle) return item.subtitle;
    return std::nullopt;
}

} // namespace AppPicker

AppPickerListModel::AppPickerListModel(QObject* parent) : QAbstractListModel(parent) {}

int AppPickerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant AppPickerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const AppPicker::Entry& entry = m_entries[m_rows[index.row()]];
    const CommandItem& item = entry.item;
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case subtitleRole: return item.subtitle ? QVariant(*item.subtitle) : QVariant();
    case bundleIdRole: return item.iconBundleId.value_or(QString());
    case iconNameRole: return entry.iconName ? QVariant(*entry.iconName) : QVariant();
    default: return {};
    }
}

void AppPickerListModel::setEntries(QList<AppPicker::Entry> entries) {
    m_entries = std::move(entries);
    m_loaded = true;
    filter(true);
}

void AppPickerListModel::setQuery(const QString& query) {
    m_query = AppPicker::normalizedQuery(query);
    filter(false);
}

void AppPickerListModel::filter(bool entriesChanged) {
    QList<int> rows;
    rows.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        if (AppPicker::matches(m_entries[i], m_query)) rows.append(i);
    if (!entriesChanged && rows == m_rows) return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QStringList AppPickerListModel::shownTitles() const {
    QStringList titles;
    for (int i : m_rows) titles << m_entries[i].item.title;
    return titles;
}
