#pragma once

#include "HaldenCore/Config/HaldenConfig.h"

// The general-search sources as every part of the application sees them: the palette's own and those the
// sections declare (HaldenConfig::searchSources()).

// The entry of a source; nullptr for a text that names none.
const GeneralSearchSourceEntry* searchSourceEntry(const GeneralSearchSource& source);
// Its texts; empty for a text that names no source.
QString displayName(const GeneralSearchSource& source);
QString iconName(const GeneralSearchSource& source); // a system symbol name
QString offHint(const GeneralSearchSource& source);  // shown under a source that is switched off

// The source a palette entry belongs to: by module first, then by category.
GeneralSearchSource generalSearchSource(const CommandItem& item);
// Whether the entry's source takes part in general search.
bool allowsInGeneralSearch(const SearchConfig& search, const CommandItem& item);
