/*
 * Answers questions about general-search sources from the table in HaldenConfig::searchSources().
 * The text functions share one linear lookup, and allowsInGeneralSearch() first maps an item to
 * its source and then asks the configuration whether that source is on.
 */
#include "HaldenCore/Config/SearchSources.h"

const GeneralSearchSourceEntry* searchSourceEntry(const GeneralSearchSource& source) {
    for (const GeneralSearchSourceEntry& e : HaldenConfig::searchSources())
        if (e.source == source) return &e;
    return nullptr;
}

QString displayName(const GeneralSearchSource& source) {
    const auto* e = searchSourceEntry(source);
    return e ? e->displayName : QString();
}

QString iconName(const GeneralSearchSource& source) {
    const auto* e = searchSourceEntry(source);
    return e ? e->iconName : QString();
}

QString offHint(const GeneralSearchSource& source) {
    const auto* e = searchSourceEntry(source);
    return e ? e->offHint : QString();
}

GeneralSearchSource generalSearchSource(const CommandItem& item) {
    // Asked for every item of a general scan: the module ids are looked up once.
    static const QHash<QString, GeneralSearchSource> byModule = [] {
        QHash<QString, GeneralSearchSource> h;
        // Entries without a module id stay out, so an item with an empty moduleId falls through to
        // its category. If two entries name one module, the later one wins.
        for (const GeneralSearchSourceEntry& e : HaldenConfig::searchSources())
            if (!e.moduleId.isEmpty()) h.insert(e.moduleId, e.source);
        return h;
    }();
    if (const auto it = byModule.constFind(item.moduleId); it != byModule.cend()) return *it;
    return generalSearchSource(item.category);
}

bool allowsInGeneralSearch(const SearchConfig& search, const CommandItem& item) {
    return search.isGeneralSourceEnabled(generalSearchSource(item));
}
