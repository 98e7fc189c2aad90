/*
 * Hands over only the vault check; the FileSearcher constructor fills in the other dependencies
 * and starts the index.
 */
#include "CommandPalette/FileSearch/FileSearchInstall.h"

#include "CommandPalette/FileSearch/FileSearcher.h"
#include "CommandPalette/PaletteViewModel.h"

void FileSearch::install(PaletteViewModel& model, FileItems::VaultCheck inVault) {
    FileSearcher::Dependencies dependencies;
    dependencies.inVault = std::move(inVault);
    model.setFileSearch(std::make_shared<FileSearcher>(dependencies));
}
