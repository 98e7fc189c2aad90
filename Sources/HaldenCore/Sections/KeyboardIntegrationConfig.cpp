/*
 * Supplies the Keyboard integration's JSON conversion, help text and store entry. Loading and
 * saving both run through fields(), so they agree on its one key, enabled. The store entry embeds
 * the help document, so building the entry calls help() first. Entry and document are each built
 * once, kept for the rest of the run and handed out as copies.
 */
#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"

using namespace Qt::StringLiterals;

// The keys come from the fields() template, so a new setting needs a member and a line there, with
// no change here or in toJson().
KeyboardIntegrationConfig KeyboardIntegrationConfig::fromJson(const Json::Value& v) { return Json::readFields<KeyboardIntegrationConfig>(v); }

QJsonValue KeyboardIntegrationConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument KeyboardIntegrationConfig::help() {
    // A function-local static is built on the first call, and C++ makes concurrent first callers
    // wait until it is complete. The compiler joins adjacent literals before _s applies and puts
    // nothing between them, so each piece must end in its own space where a word break falls;
    // without it the last word of one piece and the first of the next run together.
    static const HelpDocument document{
        u"keyboard"_s,
        u"Keyboard"_s,
        u"Edit timed key behavior and text replacements from one settings page."_s,
        {
            {u"Setup"_s,
             u"Quorlin runs Kanata for key behavior and Espanso for text replacements. Both keep working on their own "
             "when Quorlin quits. The Setup tab installs Kanata's background service and the virtual keyboard driver, "
             "and shows what is still missing."_s},
            {u"Layout levels"_s,
             u"Choose how much of the keyboard Kanata changes: Beginner, Pro or your own Custom layout. Beginner keeps "
             "every key typing as usual: Caps Lock is Escape, and held with a letter it opens your app shortcuts; hold "
             "Tab for arrows on H J K L. To keep Pro you first try its fallback: double-tap right Shift for normal "
             "typing, and again to go back. Cancelling or a minute without it restores your previous layout."_s},
            {u"Detailed checks"_s,
             u"The checklist tests the driver, the background service, the permissions, Kanata's configuration and "
             "whether Kanata is running, and says how to fix each item that fails."_s},
            {u"Reload Keyboard"_s,
             u"Reload Keyboard in the tray menu restarts Kanata so it picks up newly connected keyboards, and restarts "
             "Espanso if it runs. Use it after plugging in a keyboard or when keys stop behaving as configured."_s},
            {u"Key behavior"_s,
             u"Select a key on the drawn layer and choose what it does: a shortcut, one action on a tap and another "
             "while held, or one action on a single press and another on a double press, each with its timing. "
             "Kanata checks every change before it is saved, and Undo restores the previous save."_s},
            {u"Text replacements"_s,
             u"Each replacement turns a typed trigger into its text. Replacements save to match/base.yml when you "
             "press Done, and Quorlin restarts Espanso so they take effect, even when its config folders are symlinks "
             "into a dotfiles repo. Whole word is off by default, so a trigger expands as soon as you type it; turn on "
             "Word in its row to wait for Space or punctuation. The Expansion Options card edits config/default.yml: "
             "the toggle key, the backend, undo with Backspace, and preserving the clipboard."_s},
        },
    };
    return document;
}

IntegrationDescriptor KeyboardIntegrationConfig::descriptor() {
    // The id must stay equal to the root key of this section in the configuration, because that is
    // where the on/off state lives. The external app name is one text for both tools, as make()
    // takes a single optional name.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"keyboard"_s, u"Keyboard"_s, IntegrationCategory::productivity, u"keyboard.fill"_s, u"Kanata + Espanso"_s, help(),
        u"Set timed double-press key actions in Kanata and create text replacements in Espanso. Both tools run "
        "independently of Quorlin."_s);
    return d;
}
