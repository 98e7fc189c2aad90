#pragma once

#include "HaldenCore/Sections/ModesConfig.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "Platform/Workspace.h"

#include <QIcon>

#include <functional>

class QMenu;

// The "Add Running App" row: a pull-down of the ordinary applications running now, each offered as a ready-made
// application rule of a mode. This process is never offered, nor an application that a rule in `excluding`
// already names exactly (same bundle id and same path fragment, case counting; two absent values are equal).
// Picking an entry calls `onSelect` with its rule; the menu changes nothing itself. Its owner adds the rule and
// passes the new list back through `setExcluding`, which rebuilds the entries (every rebuild makes new rule ids).
// The list is also rebuilt whenever the row comes on screen; opening the menu shows it as last built.
//
//   auto* menu = new RunningAppMenu(mode.apps, [this](const ModeApp& rule) { addRule(rule); });
//   ...
//   menu->setExcluding(mode.apps); // after every change of the mode's rules
//
// A rule names the application's desktop id when its windows match a desktop entry, otherwise the full path of
// its executable as `pathContains`; its name is the entry's name, else the executable's file name, else "App".
class RunningAppMenu : public QNSettingsAddButton {
    Q_OBJECT
public:
    struct Candidate {
        ModeApp app;
        QIcon icon;  // null when the system has none
        QString id;  // bundle id, else path, else name
    };
    // Where the running applications come from; members left empty take the standard ones (the registry's
    // workspace, this process's id, the entry's icon else the window's own).
    struct Source {
        std::function<QList<WorkspaceApplication>()> running;
        std::function<qint64()> ownPid;
        std::function<QIcon(const WorkspaceApplication&)> icon;
    };

    RunningAppMenu(QList<ModeApp> excluding, std::function<void(const ModeApp&)> onSelect, QWidget* parent = nullptr);
    RunningAppMenu(QList<ModeApp> excluding, std::function<void(const ModeApp&)> onSelect, Source source,
                   QWidget* parent = nullptr);

    // Rebuilds the entries when the list differs in any field of any rule.
    void setExcluding(const QList<ModeApp>& excluding);
    const QList<ModeApp>& excluding() const { return m_excluding; }
    const QList<Candidate>& candidates() const { return m_candidates; }
    // The pull-down as it opens: "No Other Running Apps" when empty, then one action per candidate.
    QMenu* menu() const { return m_menu; }
    // Builds the entries from the running applications now.
    void reload();

    // The entries for a list of running applications, sorted by name (locale-aware, case-insensitive, stable).
    static QList<Candidate> candidatesFrom(const QList<WorkspaceApplication>& running, qint64 ownPid,
                                           const QList<ModeApp>& excluding,
                                           const std::function<QIcon(const WorkspaceApplication&)>& icon);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildMenu();
    void pick(int index);

    QList<ModeApp> m_excluding;
    std::function<void(const ModeApp&)> m_onSelect;
    Source m_source;
    QList<Candidate> m_candidates;
    QMenu* m_menu;
};
