/*
 * Ties the GitHub module to the application shell: row() hands out a factory and the callbacks
 * that connect, configure, reload and route. The first three narrow the generic module pointer to
 * the GitHub one and do nothing when that fails, while routing works from the action id alone. Git
 * actions share one runner owned by the shell's lifetime object; the other actions go straight
 * through the shell.
 */
#include "CommandPalette/Integrations/GitHubWiring.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/GitHubPaletteMode.h"
#include "CommandPalette/Integrations/GitRunner.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Palette/ActionPayload.h"

#include <QPointer>
#include <QUrl>

namespace GitHubWiring {

namespace {

using ActionPayload::after;

std::shared_ptr<GitHubModule> github(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<GitHubModule>(m);
}

void connect(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = github(m);
    if (!module) return;
    // A finished fetch, whatever its outcome, has the palette gather its items again.
    QPointer<QObject> alive(shell.lifetime());
    // The callback holds the shell by reference and can fire late. The pointer to the lifetime
    // object turns null when that object is destroyed, and the shell is then left untouched.
    module->onFetchComplete = [alive, &shell](const GitHubModule::FetchOutcome&) {
        if (alive) shell.notifyPaletteItemsChanged();
    };
    // Without a palette module in the shell the GitHub mode is not installed, but the fetch
    // callback above stays in place.
    const auto palette = std::dynamic_pointer_cast<CommandPaletteModule>(shell.module(CommandPaletteModule::moduleId));
    if (palette) GitHubPaletteMode::install(palette->viewModel(), module);
}

void configure(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = github(m);
    if (!module) return;
    const GitHubConfig section = shell.configuration().github;
    module->setEnabled(section.enabled);
    module->apply(section); // activated later with the others
}

void reload(ModuleShell& shell, const std::shared_ptr<HaldenModule>& m) {
    const auto module = github(m);
    if (!module) return;
    const GitHubConfig section = shell.configuration().github;
    // An unchanged section stops here, so a reload caused by other settings does not make the
    // palette gather its items again.
    if (section == module->config()) return;
    applyChangedSection(*module, section);
    shell.notifyPaletteItemsChanged();
}

// One runner per shell, made with the first git action and ended with the shell.
GitRunner& gitRunner(ModuleShell& shell) {
    // The runner is stored in no variable: it is found again by type among the owner's direct
    // children, and the same parent link deletes it.
    QObject* owner = shell.lifetime();
    if (auto* runner = owner->findChild<GitRunner*>(QString(), Qt::FindDirectChildrenOnly)) return *runner;
    return *new GitRunner(owner);
}

// Stages, commits and pushes in a chain, each step started from the success of the one before. A
// failed commit, which includes having nothing to commit, leaves the changes staged and skips the
// push; a failed push leaves the commit in the local clone.
void commitAndPush(GitRunner& git, const QString& payload) {
    const QStringList parts = ActionPayload::splitOnce(payload, QLatin1Char('\n'));
    if (parts.isEmpty()) return;
    const QString folder = parts[0];
    // A payload with no newline yields just the folder, and the message falls back to "Update".
    const QString message = parts.value(1, QStringLiteral("Update"));
    // The steps finish asynchronously, so the runner may be gone by the time one reports; each
    // callback checks this pointer before starting the next command.
    QPointer<GitRunner> runner = &git;
    git.run({QStringLiteral("add"), QStringLiteral("-A")}, folder, QStringLiteral("Stage"), [runner, folder, message](bool staged) {
        if (!staged || !runner) return;
        runner->run({QStringLiteral("commit"), QStringLiteral("-m"), message}, folder, QStringLiteral("Commit"),
                    [runner, folder](bool committed) {
                        if (!committed || !runner) return;
                        runner->run({QStringLiteral("push")}, folder, QStringLiteral("Push"));
                    });
    });
}

void openWebAddress(ModuleShell& shell, const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // Text such as "example/page" parses as a valid relative URL, so the scheme is checked as well
    // before anything is opened.
    if (url.isValid() && !url.scheme().isEmpty()) shell.openURL(url);
}

// Picks the action by the prefix of its id and uses the rest as path, address or commit payload.
// The closing dot keeps "github.open." from matching "github.open-local.". An id with none of
// these prefixes does nothing.
void route(ModuleShell& shell, const std::shared_ptr<HaldenModule>&, const QString& actionId) {
    if (auto payload = after(actionId, QStringLiteral("github.open-local."))) {
        shell.openURL(QUrl::fromLocalFile(*payload));
    } else if (auto path = after(actionId, QStringLiteral("github.pull."))) {
        // Pull and push pass no completion, so their outcome shows up in the log lines alone.
        gitRunner(shell).run({QStringLiteral("pull")}, *path, QStringLiteral("Pull"));
    } else if (auto path = after(actionId, QStringLiteral("github.push."))) {
        gitRunner(shell).run({QStringLiteral("push")}, *path, QStringLiteral("Push"));
    } else if (auto payload = after(actionId, QStringLiteral("github.commit."))) {
        commitAndPush(gitRunner(shell), *payload);
    } else if (auto url = after(actionId, QStringLiteral("github.copyurl."))) {
        shell.copyToClipboard(*url);
        shell.hud().showSuccess(QStringLiteral("Copied ") + *url);
    } else if (auto url = after(actionId, QStringLiteral("github.open."))) {
        openWebAddress(shell, *url);
    } else if (auto path = after(actionId, QStringLiteral("github.terminal."))) {
        shell.openTerminal(*path);
    }
}

} // namespace

ModuleRow row() {
    ModuleRow r{GitHubModule::moduleId, QStringLiteral("GitHub Repos"), ModuleRow::EnabledSource::section,
                QStringLiteral("github")};
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<GitHubModule>(); };
    r.connect = connect;
    r.configure = configure;
    r.reload = reload;
    r.route = route;
    return r;
}

} // namespace GitHubWiring
