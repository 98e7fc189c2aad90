#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;

// A page listing the installed applications (desktop entries) with a search field; choosing one calls
// `onSelect` with its name and identifier (the desktop entry name without ".desktop").
class AppPickerPage : public QWidget {
    Q_OBJECT
public:
    AppPickerPage(std::function<void(const QString& name, const QString& id)> onSelect, std::function<void()> onCancel,
                  QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    void setFilter(const QString& text);

    struct Entry {
        QString name;
        QString id;
    };
    // Applications shown in menus, sorted by name; entries marked NoDisplay or Hidden are left out.
    static QList<Entry> installedApplications();

private:
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
};
