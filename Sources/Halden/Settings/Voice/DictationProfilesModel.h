#pragma once

#include "HaldenCore/Sections/DictationProfile.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QString>

#include <optional>

class ConfigManager;
struct HaldenConfig;
struct ShortcutBinding;

// The dictation profiles card's rules: each profile's summary line, its shortcut (an override in the shortcut
// file first, else the profile's own keys), and the writes that move an override into the profile.
namespace DictationProfilesModel {

struct Shortcut {
    std::optional<quint16> keyCode;
    ModifierSet modifiers;
    bool operator==(const Shortcut&) const = default;
};

// A profile as "Add Profile" makes it: "New Profile", no shortcut, the engine's model, engine cleanup, raw.
DictationProfile newProfile();

// "Engine's current model · Engine cleanup · Raw AI pass", with "Screen-aware writing" for that intent.
QString summary(const DictationProfile& profile, const QList<OndelModel>& models);

// The override for `shortcutId`, if any.
std::optional<ShortcutBinding> overrideFor(const QString& shortcutId, const QList<ShortcutBinding>& overrides);

// The shortcut in force for the profile with this id: its override, else the stored profile's keys; none and
// empty when the profile is not stored.
Shortcut effectiveShortcut(const DictationProfile& profile, const HaldenConfig& config, const QList<ShortcutBinding>& overrides);

// One write through the recorder: the stored profile takes its override's keys (the override is removed), then
// the new key code or the new modifiers (side-normalised). Nothing happens for a profile no longer stored.
void writeKeyCode(ConfigManager& manager, const DictationProfile& profile, std::optional<quint16> keyCode);
void writeModifiers(ConfigManager& manager, const DictationProfile& profile, ModifierSet modifiers);

// What the editor's Save stores: the profile's override removed, the profile replaced in place or appended.
void save(ConfigManager& manager, const DictationProfile& profile);
// Removes the profile; its override, if any, stays.
void remove(ConfigManager& manager, const QUuid& id);

// Who already uses a combination proposed for `profile`: another profile with the same key and the same kinds of
// modifier (either side), else the owner the conflict checker names; none when it is free.
std::optional<QString> conflict(const DictationProfile& profile, quint16 keyCode, ModifierSet modifiers,
                                const HaldenConfig& config, const QList<ShortcutBinding>& overrides);

} // namespace DictationProfilesModel
