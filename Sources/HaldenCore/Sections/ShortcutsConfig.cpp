/*
 * Reads and writes the on/off setting for Apple Shortcuts and supplies its help text and store
 * entry. JSON passes through the header's fields() in both directions, so a new setting needs a
 * member and one line there.
 */
#include "HaldenCore/Sections/ShortcutsConfig.h"

using namespace Qt::StringLiterals;

ShortcutsConfig ShortcutsConfig::fromJson(const Json::Value& v) { return Json::readFields<ShortcutsConfig>(v); }

QJsonValue ShortcutsConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument ShortcutsConfig::help() {
    // Built once, then copied to each caller. The 30 seconds in the text is a literal that no
    // field of this section controls.
    static const HelpDocument document{
        u"shortcuts"_s,
        u"Apple Shortcuts"_s,
        u"Run your Apple Shortcuts from the command palette."_s,
        {
            {u"Palette"_s,
             u"Every shortcut in the Shortcuts app appears in the command palette. Search for one by name and press "
             "Enter to run it, or press Alt+Enter to open it in the Shortcuts app and edit it."_s},
            {u"Updates"_s,
             u"Quorlin refreshes the list when the palette opens, at most every 30 seconds. Use Refresh in settings "
             "to reload it right away."_s},
            {u"Prompts"_s,
             u"A shortcut that asks for input or shows a result does so in its own windows while it runs."_s},
        },
    };
    return document;
}

IntegrationDescriptor ShortcutsConfig::descriptor() {
    // help() runs only while this static is first built; later calls copy the finished entry.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"shortcuts"_s, u"Apple Shortcuts"_s, IntegrationCategory::productivity, u"square.stack.3d.up"_s, u"Shortcuts"_s,
        help(),
        u"Run your Apple Shortcuts from the command palette with Enter, or open one in the Shortcuts app with "
        "Alt+Enter."_s);
    return d;
}
