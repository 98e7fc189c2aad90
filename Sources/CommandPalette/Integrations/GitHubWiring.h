#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

// The GitHub module's row: made with the standard seams, handed its section at start and on every change of it,
// activated or deactivated when its enabled flag flips; a changed section has the palette gather its items again.
// It fills the palette's GitHub mode and a repository's actions, and its palette actions open, copy and browse
// repositories and run git in their local clones (pull, push, and stage-commit-push with the message typed in the
// palette).
namespace GitHubWiring {
ModuleRow row();
} // namespace GitHubWiring
