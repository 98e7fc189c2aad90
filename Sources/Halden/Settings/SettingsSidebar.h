#pragma once

#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QWidget>

// One sidebar row: the section's icon and title; accent background while selected, hover tint otherwise. Only the
// selected row is a Tab stop; Up, Down, Home and End choose the row above, below, first or last and move the focus
// there, and Enter opens the focused row as a click or Space does.
class SidebarRow : public QNButton {
    Q_OBJECT
public:
    SidebarRow(SettingsSection section, QWidget* parent = nullptr);
    SettingsSection section() const { return m_section; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsSection m_section;
    bool m_selected = false;
    bool m_isHovering = false;
};

// The sidebar's column: the rows under their group headers. A screen reader reads it as the list "Sections" with one
// entry per row (the headers are left out), the shown section selected.
class SidebarList : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 200; // the sidebar's, search field included

    explicit SidebarList(QWidget* parent = nullptr);
    // In sidebar order.
    QList<SidebarRow*> rows() const;
};

// A group's header text in small medium-weight dim type; an empty gap for a group without one.
class SidebarGroupHeader : public QWidget {
public:
    explicit SidebarGroupHeader(QString text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
