#pragma once

class PaletteViewModel;

namespace FileSearch {
// Creates the file searcher (which loads or builds the file index of the folder shortcuts at once) and hands it
// to the palette's view model, which owns it from then on.
void install(PaletteViewModel& model);
} // namespace FileSearch
