#pragma once

#include <QWidget>

#include <functional>

class QListWidget;
class QStackedWidget;

// The settings window's content: a sidebar of sections and the selected section's pane. It follows
// "com.quorlin.settingsSectionRequested" to switch sections while the window is open.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(const QString& selectedSection, QWidget* parent = nullptr);

    QString selectedSection() const { return m_selected; }
    // Shows `section` when this build has a pane for it; other requests are ignored.
    void selectSection(const QString& section);
    QWidget* currentPane() const;

    // The sections this build has panes for, in sidebar order, with their titles.
    static QList<std::pair<QString, QString>> sections();
    // A new pane for the section; nullptr when there is none.
    static QWidget* detailPane(const QString& section);

private:
    QListWidget* m_sidebar = nullptr;
    QStackedWidget* m_detail = nullptr;
    QString m_selected;
};
