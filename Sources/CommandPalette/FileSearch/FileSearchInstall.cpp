#include "CommandPalette/FileSearch/FileSearchInstall.h"

#include "CommandPalette/FileSearch/FileSearcher.h"
#include "CommandPalette/PaletteViewModel.h"

void FileSearch::install(PaletteViewModel& model) {
    model.setFileSearch(std::make_shared<FileSearcher>(FileSearcher::Dependencies{}));
}
