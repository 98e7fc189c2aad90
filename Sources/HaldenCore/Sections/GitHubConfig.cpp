/*
 * Names GitHub's quick actions and describes the section to the palette, the help and the
 * integration store. A palette action id is an action's prefix followed by the repository, and
 * matches() leads from an item back to its action through that prefix. The help page and the
 * descriptor are built once and returned as copies, while the palette entry is built anew on each
 * call.
 */
#include "HaldenCore/Sections/GitHubConfig.h"

using namespace Qt::StringLiterals;

QString displayName(GitHubQuickAction action) {
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // action has no case.
    switch (action) {
    case GitHubQuickAction::openLocalFolder: return u"Open Local Folder"_s;
    case GitHubQuickAction::openOnGitHub: return u"Open on GitHub"_s;
    case GitHubQuickAction::gitPull: return u"Git Pull"_s;
    case GitHubQuickAction::gitPush: return u"Git Push"_s;
    case GitHubQuickAction::gitCommitPush: return u"Git Commit & Push"_s;
    case GitHubQuickAction::openInTerminal: return u"Open in Terminal"_s;
    case GitHubQuickAction::copyRepoURL: return u"Copy Repo URL"_s;
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString actionIdPrefix(GitHubQuickAction action) {
    switch (action) {
    // The closing dot keeps the prefixes apart: "github.open." does not match an id starting with
    // "github.open-local.".
    case GitHubQuickAction::openLocalFolder: return u"github.open-local."_s;
    case GitHubQuickAction::openOnGitHub: return u"github.open."_s;
    case GitHubQuickAction::gitPull: return u"github.pull."_s;
    case GitHubQuickAction::gitPush: return u"github.push."_s;
    case GitHubQuickAction::gitCommitPush: return u"github.commit."_s;
    case GitHubQuickAction::openInTerminal: return u"github.terminal."_s;
    case GitHubQuickAction::copyRepoURL: return u"github.copyurl."_s;
    }
    return {};
}

bool matches(GitHubQuickAction action, const CommandItem& item) {
    // An empty prefix would match unrelated items, so a new action needs its case in
    // actionIdPrefix before it is used here.
    return item.actionId.startsWith(actionIdPrefix(action), Qt::CaseSensitive);
}

GitHubConfig GitHubConfig::fromJson(const Json::Value& v) { return Json::readFields<GitHubConfig>(v); }

QJsonValue GitHubConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument GitHubConfig::help() {
    static const HelpDocument document{
        u"github"_s,
        u"GitHub"_s,
        u"Search repositories and run common local or remote repository actions from the palette."_s,
        {
            {u"Getting started"_s,
             u"Add a personal access token in settings; it is stored in the keyring. Quorlin lists your repositories "
             "and finds their local clones in your project folders."_s},
            {u"Palette"_s,
             u"Type a repository's name to open it on GitHub or in its folder, pull, push, or commit and push. "
             "Ctrl+Enter and Shift+Enter run the two actions you chose in settings."_s},
        },
    };
    return document;
}

IntegrationDescriptor GitHubConfig::descriptor() {
    // The first call also builds the help page, because the descriptor holds a copy of it.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"github"_s, u"GitHub"_s, IntegrationCategory::developer, u"chevron.left.forwardslash.chevron.right"_s, std::nullopt,
        help(),
        u"Browse your repositories, open in the file manager, pull, push, and commit from the command palette."_s);
    return d;
}

SectionPaletteEntry GitHubConfig::paletteEntry() {
    SectionPaletteEntry e{QStringLiteral("github"), QStringLiteral("GitHub Repos"), QStringLiteral("Search repositories…"),
                          QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("githubTrigger"), QStringLiteral("gh "), 6, std::nullopt};
    // Assigned after `e` is built because the source takes its key from e.modeKey, which ties the
    // general-search source to the filter mode.
    e.source = GeneralSearchSourceEntry{GeneralSearchSource(e.modeKey), QStringLiteral("GitHub Repos"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                        QStringLiteral("Still available in its own filter mode."), e.modeKey,
                                        QStringLiteral("github"), 8};
    e.enteredFromGeneralSearch = true;
    e.completionWord = QStringLiteral("GitHub");
    return e;
}
