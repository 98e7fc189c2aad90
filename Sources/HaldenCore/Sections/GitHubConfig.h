#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QString>
#include <QStringList>

// An action on a repository result of the palette.
enum class GitHubQuickAction { openLocalFolder, openOnGitHub, gitPull, gitPush, gitCommitPush, openInTerminal, copyRepoURL };

template <> struct Json::EnumTraits<GitHubQuickAction> {
    using A = GitHubQuickAction;
    static constexpr std::string_view name = "GitHubQuickAction";
    static constexpr std::array<std::pair<A, std::string_view>, 7> cases{{
        {A::openLocalFolder, "openLocalFolder"}, {A::openOnGitHub, "openOnGitHub"}, {A::gitPull, "gitPull"},
        {A::gitPush, "gitPush"}, {A::gitCommitPush, "gitCommitPush"}, {A::openInTerminal, "openInTerminal"},
        {A::copyRepoURL, "copyRepoURL"},
    }};
};

QString displayName(GitHubQuickAction action);
// The start of the palette action ids made for this action; the rest names the repository.
QString actionIdPrefix(GitHubQuickAction action);
// Whether the item's action id begins with the action's prefix (case-sensitive).
bool matches(GitHubQuickAction action, const CommandItem& item);

// The "github" section.
struct GitHubConfig {
    bool enabled = false;
    QStringList projectDirectories{QStringLiteral("~/Documents/Projects")};
    GitHubQuickAction cmdReturnAction = GitHubQuickAction::openInTerminal;
    GitHubQuickAction shiftReturnAction = GitHubQuickAction::openLocalFolder;

    static GitHubConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode and general-search source.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const GitHubConfig&) const = default;
};

template <class Self, class F> void GitHubConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"projectDirectories"_s, self.projectDirectories);
    f(u"cmdReturnAction"_s, self.cmdReturnAction);
    f(u"shiftReturnAction"_s, self.shiftReturnAction);
}
