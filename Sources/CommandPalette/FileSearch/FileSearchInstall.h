#pragma once

#include "CommandPalette/FileSearch/FileItems.h"

class PaletteViewModel;

namespace FileSearch {
// Creates the file searcher (which loads or builds the file index of the folder shortcuts at once) and hands it
// to the palette's view model, which owns it from then on.
// `inVault` marks the rows of files inside an Obsidian vault.
void install(PaletteViewModel& model, FileItems::VaultCheck inVault = {});
} // namespace FileSearch
