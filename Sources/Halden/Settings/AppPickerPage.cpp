/*
 * Shows the installed desktop entries as a searchable list and reports the chosen one through a
 * callback. The list is read from disk once, during construction, and each row carries its
 * identifier alongside the visible name. Typing only hides or shows rows, so no rescan takes
 * place. Choosing or cancelling just calls the callback; closing the page is left to its owner.
 */
#include "Halden/Settings/AppPickerPage.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QVBoxLayout>

QList<AppPickerPage::Entry> AppPickerPage::installedApplications() {
    QList<Entry> entries;
    QSet<QString> seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        for (const QString& file : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            // Drops the 8 characters of ".desktop", which the name filter guarantees:
            // "firefox.desktop" becomes "firefox".
            const QString id = file.chopped(8);
            if (seen.contains(id)) continue; // earlier folders take precedence
            // Marked before the file is read, so a hidden or unreadable entry in an earlier folder
            // also masks its namesake in later ones.
            seen.insert(id);
            QFile f(folder + QLatin1Char('/') + file);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString name;
            bool inEntry = false, hidden = false;
            for (const QByteArray& raw : f.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                // Every group header switches the state, so the Name of a "[Desktop Action ...]"
                // group is not mistaken for the application's.
                if (line.startsWith(QLatin1Char('['))) { inEntry = line == QLatin1String("[Desktop Entry]"); continue; }
                if (!inEntry) continue;
                // Localised keys such as "Name[de]=" do not match; the first plain name is kept.
                if (line.startsWith(QLatin1String("Name=")) && name.isEmpty()) name = line.mid(5);
                if (line == QLatin1String("NoDisplay=true") || line == QLatin1String("Hidden=true")) hidden = true;
            }
            if (!hidden && !name.isEmpty()) entries.append({name, id});
        }
    }
    // Compares by the locale's rules, so accented names sort where users expect them and not by
    // code point.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return collator.compare(a.name, b.name) < 0; });
    return entries;
}

AppPickerPage::AppPickerPage(std::function<void(const QString&, const QString&)> onSelect, std::function<void()> onCancel,
                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search applications"));
    m_list = new QListWidget(this);
    for (const Entry& e : installedApplications()) {
        auto* item = new QListWidgetItem(e.name, m_list);
        // The identifier travels with the row, so it stays right whichever rows the filter hides.
        item->setData(Qt::UserRole, e.id);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    column->addWidget(m_search);
    column->addWidget(m_list, 1);
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(m_search, &QLineEdit::textChanged, this, &AppPickerPage::setFilter);
    // The callbacks are captured by value because they must outlive the constructor; either may be
    // empty, and calling an empty one would throw.
    connect(cancel, &QPushButton::clicked, this, [onCancel] { if (onCancel) onCancel(); });
    connect(m_list, &QListWidget::itemActivated, this, [onSelect](QListWidgetItem* item) {
        if (onSelect) onSelect(item->text(), item->data(Qt::UserRole).toString());
    });
}

// Matches anywhere in the name, ignoring case; an empty text brings all rows back.
void AppPickerPage::setFilter(const QString& text) {
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setHidden(!text.isEmpty() && !m_list->item(i)->text().contains(text, Qt::CaseInsensitive));
}
