/*
 * Supplies the Obsidian section's labels, JSON conversion, help, store entry and palette entry.
 * The store entry is built once and carries a copy of the help document, while paletteEntry()
 * assembles a new value on each call. The palette entry describes both a filter mode and a
 * general-search source, tied together by one mode key.
 */
#include "HaldenCore/Sections/ObsidianConfig.h"

using namespace Qt::StringLiterals;

// These are display texts only; the configuration stores "daily" and "quick" through EnumTraits,
// so rewording a label leaves saved settings readable.
QString displayName(ObsidianConfig::QuickCaptureMode mode) {
    switch (mode) {
    case ObsidianConfig::QuickCaptureMode::dailyNote: return u"Daily Note"_s;
    case ObsidianConfig::QuickCaptureMode::quickNote: return u"Quick Note"_s;
    }
    return {};
}

ObsidianConfig ObsidianConfig::fromJson(const Json::Value& v) { return Json::readFields<ObsidianConfig>(v); }

QJsonValue ObsidianConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument ObsidianConfig::help() {
    static const HelpDocument document{
        u"obsidian"_s,
        u"Obsidian"_s,
        u"Search vault content and capture notes without leaving the command palette."_s,
        {
            {u"Getting started"_s,
             u"Quorlin reaches your vault through the Obsidian command line. Choose a preferred vault, or leave it "
             "empty to use the vault that is open in Obsidian."_s},
            {u"Capture"_s,
             u"Text you capture from the palette is added to today's daily note, or becomes a new quick note, as "
             "chosen in settings."_s},
        },
    };
    return document;
}

IntegrationDescriptor ObsidianConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"obsidian"_s, u"Obsidian"_s, IntegrationCategory::productivity, u"book.closed"_s, u"Obsidian"_s, help(),
        u"Search vault files, create quick notes, and append to your daily note from the palette."_s);
    return d;
}

SectionPaletteEntry ObsidianConfig::paletteEntry() {
    SectionPaletteEntry e{QStringLiteral("obsidian"), QStringLiteral("Obsidian"), QStringLiteral("Search Obsidian vault…"),
                          QStringLiteral("book.closed"), QStringLiteral("obsidianTrigger"), QStringLiteral("ob "), 9, std::nullopt};
    // The source is filled in after the entry exists because it takes its key from e.modeKey,
    // twice. Reading it from there keeps the source and the filter mode on the same key if that
    // key changes.
    e.source = GeneralSearchSourceEntry{GeneralSearchSource(e.modeKey), QStringLiteral("Obsidian Notes"), QStringLiteral("book.closed"),
                                        QStringLiteral("Still available in its own filter mode."), e.modeKey,
                                        QStringLiteral("obsidian"), 10};
    return e;
}
