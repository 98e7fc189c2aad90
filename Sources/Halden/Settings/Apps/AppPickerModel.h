#pragma once

#include "HaldenCore/Palette/CommandItem.h"

#include <QAbstractListModel>
#include <QHash>

#include <optional>

// What the app picker lists and how its search narrows the list.
namespace AppPicker {

// One scanned application with its search keys, made once when the scan arrives.
struct Entry {
    CommandItem item;
    QString lowerTitle;
    QString lowerBundleId; // empty without a bundle id
    QString initials;      // of the lower-cased title
    std::optional<QString> iconName; // the entry's icon, when the scan knew it
};

// The items sorted by title (locale-aware, case-insensitive; equal titles keep the scan's order) with their keys.
// Any thread.
// `iconNames` gives the icon of each desktop id it knows.
QList<Entry> prepare(QList<CommandItem> items, const QHash<QString, QString>& iconNames = {});
// The query trimmed of spaces and tabs (line breaks stay), lower-cased.
QString normalizedQuery(const QString& query);
// The first character of every non-empty piece of `title` between spaces and tabs ("visual studio code": "vsc").
QString initials(const QString& title);
// Whether the entry passes a normalised query: in its title, its bundle id, or its initials. An empty query
// passes everything.
bool matches(const Entry& entry, const QString& normalizedQuery);
// What choosing the item hands back as its identifier: its bundle id, else its subtitle; none without either.
std::optional<QString> identifier(const CommandItem& item);

} // namespace AppPicker

// The picker's rows: the prepared entries that pass the query, in their order. Rows are positions (two copies
// of one application are two rows).
class AppPickerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, bundleIdRole, iconNameRole };

    explicit AppPickerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setEntries(QList<AppPicker::Entry> entries);
    // Filters again with the raw query as typed.
    void setQuery(const QString& query);
    bool isLoaded() const { return m_loaded; }
    const CommandItem& itemAt(int row) const { return m_entries[m_rows[row]].item; }
    // The titles shown, in order.
    QStringList shownTitles() const;

private:
    // Keeps the rows when the same ones pass and the entries are the same.
    void filter(bool entriesChanged);

    QList<AppPicker::Entry> m_entries;
    QList<int> m_rows;
    QString m_query;
    bool m_loaded = false;
};
