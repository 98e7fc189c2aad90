/*
 * Turns the applications running now into menu entries that carry a ready-made rule. On a reload
 * the source is asked for the applications and the own process id, candidatesFrom filters, names
 * and sorts them into m_candidates, and rebuildMenu makes the actions from that list. An action
 * remembers just a position in m_candidates, so list and menu have to be replaced together, as
 * reload does. A pick goes back through that position to the rule and hands a copy to the
 * callback.
 */
#include "Halden/Settings/Modes/RunningAppMenu.h"

#include "Halden/Settings/Apps/AppIconView.h"
#include "Platform/ApplicationCatalogue.h"
#include "Platform/PlatformRegistry.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace {

// The rule one running application gives; none without a bundle id or an executable.
std::optional<ModeApp> ruleFor(const WorkspaceApplication& app) {
    ModeApp rule;
    // The bundle id wins over the path and just one of the two is set, so a rule found by bundle
    // id leaves pathContains absent.
    if (!app.bundleId.isEmpty()) rule.bundleId = app.bundleId;
    else if (!app.executablePath.isEmpty()) rule.pathContains = app.executablePath;
    else return std::nullopt;
    rule.name = app.name;
    // With no name and the path "/opt/tool/bin/tool" the rule is called "tool".
    if (rule.name.isEmpty() && !app.executablePath.isEmpty()) rule.name = QFileInfo(app.executablePath).fileName();
    if (rule.name.isEmpty()) rule.name = QStringLiteral("App");
    return rule;
}

RunningAppMenu::Source standardSource() {
    RunningAppMenu::Source source;
    source.running = [] {
        // The workspace is looked up on each call, not kept. Without one the list is empty and the
        // menu shows its disabled entry.
        const std::shared_ptr<Workspace> workspace = PlatformRegistry::shared().get<Workspace>();
        return workspace ? workspace->runningApplications() : QList<WorkspaceApplication>{};
    };
    source.ownPid = [] { return QCoreApplication::applicationPid(); };
    source.icon = [](const WorkspaceApplication& app) {
        // The icon found by bundle id comes first. The window's own icon is the fallback and needs
        // both the window service and a window.
        if (QIcon icon = AppIconView::icon(app.bundleId); !icon.isNull()) return icon;
        const std::shared_ptr<ApplicationWindows> windows = PlatformRegistry::shared().get<ApplicationWindows>();
        if (!windows || !app.window) return QIcon();
        const QImage image = windows->icon(app.window);
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    };
    return source;
}

} // namespace

RunningAppMenu::RunningAppMenu(QList<ModeApp> excluding, std::function<void(const ModeApp&)> onSelect, QWidget* parent)
    : RunningAppMenu(std::move(excluding), std::move(onSelect), Source{}, parent) {}

RunningAppMenu::RunningAppMenu(QList<ModeApp> excluding, std::function<void(const ModeApp&)> onSelect, Source source,
                               QWidget* parent)
    : QNSettingsAddButton(QStringLiteral("Add Running App"), parent), m_excluding(std::move(excluding)),
      m_onSelect(std::move(onSelect)), m_source(std::move(source)), m_menu(new QMenu(this)) {
    const Source standard = standardSource();
    // The members are filled in one by one, so a caller can replace just the running list and keep
    // the rest. reload calls running and ownPid without a check, so they must be set before the
    // first reload.
    if (!m_source.running) m_source.running = standard.running;
    if (!m_source.ownPid) m_source.ownPid = standard.ownPid;
    if (!m_source.icon) m_source.icon = standard.icon;
    // m_candidates is still empty here, so the menu starts with its disabled entry; the
    // applications are first asked for by a reload.
    rebuildMenu();
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(16, height()))); });
}

QList<RunningAppMenu::Candidate> RunningAppMenu::candidatesFrom(const QList<WorkspaceApplication>& running, qint64 ownPid,
                                                                const QList<ModeApp>& excluding,
                                                                const std::function<QIcon(const WorkspaceApplication&)>& icon) {
    QList<Candidate> candidates;
    for (const WorkspaceApplication& app : running) {
        // An ownPid of 0 or less means the own id is not known and turns the process test off;
        // otherwise applications reporting pid 0 could be dropped by mistake.
        if (!app.isRegular || (ownPid > 0 && app.pid == ownPid)) continue;
        std::optional<ModeApp> rule = ruleFor(app);
        if (!rule) continue;
        // The name plays no part in the match: a rule that was given another name still hides its
        // application.
        const bool named = std::any_of(excluding.begin(), excluding.end(), [&](const ModeApp& r) {
            return r.bundleId == rule->bundleId && r.pathContains == rule->pathContains;
        });
        if (named) continue;
        const QString id = rule->bundleId ? *rule->bundleId : rule->pathContains ? *rule->pathContains : rule->name;
        candidates.append({*rule, icon ? icon(app) : QIcon(), id});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Entries with equal names keep the order of the source, so they do not swap places between
    // rebuilds while that order holds.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) { return collator.compare(a.app.name, b.app.name) < 0; });
    return candidates;
}

void RunningAppMenu::setExcluding(const QList<ModeApp>& excluding) {
    // An equal list ends here, which also means that the running applications are not asked for
    // again.
    if (excluding == m_excluding) return;
    m_excluding = excluding;
    reload();
}

void RunningAppMenu::reload() {
    m_candidates = candidatesFrom(m_source.running(), m_source.ownPid(), m_excluding, m_source.icon);
    rebuildMenu();
}

void RunningAppMenu::showEvent(QShowEvent* event) {
    QNSettingsAddButton::showEvent(event);
    reload();
}

void RunningAppMenu::rebuildMenu() {
    // Clearing also deletes the actions the menu owns and thereby their connections, so no action
    // with a position in the former list is left behind.
    m_menu->clear();
    if (m_candidates.isEmpty()) {
        QAction* none = m_menu->addAction(QStringLiteral("No Other Running Apps"));
        none->setEnabled(false);
        return;
    }
    for (int i = 0; i < m_candidates.size(); ++i) {
        const Candidate& c = m_candidates[i];
        // A 16 x 16 copy for the menu; the application's own icon stays as it is.
        const QIcon small = c.icon.isNull() ? QIcon() : QIcon(c.icon.pixmap(QSize(16, 16), devicePixelRatioF()));
        QAction* action = m_menu->addAction(small, c.app.name);
        // The position is captured, not the candidate: a reference into m_candidates would dangle
        // once reload replaces the list.
        connect(action, &QAction::triggered, this, [this, i] { pick(i); });
    }
}

void RunningAppMenu::pick(int index) {
    // A position outside the list, or an empty callback, makes the pick do nothing.
    if (index < 0 || index >= m_candidates.size() || !m_onSelect) return;
    const ModeApp rule = m_candidates[index].app; // the owner's change may rebuild the list
    m_onSelect(rule);
}
