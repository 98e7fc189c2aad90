/*
 * Decides whether a mode's app rule fits the front application, and prepares the modes for use
 * with or without the mouse section. matches() tests one rule; effectiveModes() returns a copy, so
 * dropping the mouse profiles there never alters the configuration passed in. JSON conversion
 * follows the nesting of the data: the section holds modes and a mode holds app rules, each type
 * listing its keys in its own fields().
 */
#include "HaldenCore/Sections/ModesConfig.h"

using namespace Qt::StringLiterals;

bool ModeApp::matches(const std::optional<QString>& frontBundleId, const std::optional<QString>& executablePath) const {
    // A non-empty bundle id settles the answer here, even when it fails. With a bundle id set, a
    // rule whose pathContains would fit still gives false if the front application has another id
    // or none at all.
    if (bundleId && !bundleId->isEmpty()) return frontBundleId && *frontBundleId == *bundleId;
    // The isEmpty() test matters because QString::contains() is true for an empty text: without
    // it, a blank path piece would match every application with a known path.
    if (pathContains && !pathContains->isEmpty() && executablePath)
        return executablePath->contains(*pathContains, Qt::CaseSensitive);
    return false;
}

ModeApp ModeApp::fromJson(const Json::Value& v) { return Json::readFields<ModeApp>(v); }

QJsonValue ModeApp::toJson() const { return Json::writeFields(*this); }

AppMode AppMode::fromJson(const Json::Value& v) { return Json::readFields<AppMode>(v); }

QJsonValue AppMode::toJson() const { return Json::writeFields(*this); }

ModesConfig ModesConfig::fromJson(const Json::Value& v) { return Json::readFields<ModesConfig>(v); }

QJsonValue ModesConfig::toJson() const { return Json::writeFields(*this); }

ModesConfig effectiveModes(const ModesConfig& modes, const MouseConfig& mouse) {
    if (mouse.enabled) return modes;
    ModesConfig out = modes;
    out.defaultMouseProfile.reset();
    // Only the mouse half of each mode goes; layers, app rules and the enabled flag stay, so layer
    // switching is unaffected. The loop needs a reference, since resetting a copied AppMode would
    // leave the list as it was.
    for (AppMode& m : out.modes) m.mouseProfile.reset();
    return out;
}

HelpDocument ModesConfig::help() {
    static const HelpDocument document{
        u"modes"_s,
        u"Modes"_s,
        u"Switch the keyboard layer and the mouse profile together for the app you're using."_s,
        {
            {u"How modes turn on"_s,
             u"A mode pairs a Kanata layer with a mouse profile and the apps it is for."_s,
             {
                 u"When one of its apps comes to the front, the mode switches to its layer and profile."_s,
                 u"Switching to a mode's layer on the keyboard also selects its mouse profile."_s,
                 u"When no mode applies, the mouse goes back to the default profile, unless that is None."_s,
             }},
            {u"Apps"_s,
             u"An app is recognized by its bundle identifier, or, for games and tools without one, by a piece of its "
             "executable path."_s,
             {},
             {
                 {u"/minecraft/runtime/"_s, u"Minecraft: Java Edition"_s},
             }},
            {u"Requirements"_s,
             u"Layers need the Keyboard integration and mouse profiles need the Mouse integration; without the Mouse "
             "integration only the layer switches."_s},
        },
    };
    return document;
}

IntegrationDescriptor ModesConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"modes"_s, u"Modes"_s, IntegrationCategory::productivity, u"square.3.layers.3d"_s, std::nullopt, help(),
        u"Switch the Kanata layer and the mouse profile together for the app in front, e.g. a gaming layer and "
        "profile while a game runs. Uses the Keyboard and Mouse integrations."_s);
    return d;
}
