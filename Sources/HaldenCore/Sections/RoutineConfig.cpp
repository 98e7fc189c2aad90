/*
 * Loads, saves and describes the settings for timed breaks, and decides whether a Home Assistant
 * state should hold a break back. Reading and writing both go through the fields() template in the
 * header, so a key is added or renamed there and not here. The store entry embeds the help
 * document; each is built once and handed out by value.
 */
#include "HaldenCore/Sections/RoutineConfig.h"

using namespace Qt::StringLiterals;

RoutineConfig RoutineConfig::fromJson(const Json::Value& v) { return Json::readFields<RoutineConfig>(v); }

QJsonValue RoutineConfig::toJson() const { return Json::writeFields(*this); }

// Scans the list until the first match. An entry "Movie " matches the state " movie", because both
// come down to the same word once trimmed and compared without case. An empty list matches
// nothing, while a blank entry matches a blank state.
bool RoutineConfig::isPauseState(const QString& state) const {
    const QString wanted = state.trimmed();
    // Entries are kept as they were stored, so the trimming happens here at each comparison.
    for (const QString& entry : homeAssistantPauseStates)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

HelpDocument RoutineConfig::help() {
    // Built on the first call; C++ makes that initialisation thread-safe. The minutes quoted in
    // the text are plain literals, not taken from the fields, so they have to be edited by hand
    // when the behaviour changes.
    static const HelpDocument document{
        u"routine"_s,
        u"Routine"_s,
        u"Short silent breaks after every stretch of real time at the computer, held back while you're busy."_s,
        {
            {u"Presence"_s,
             u"Only real time at the computer counts toward the next break."_s,
             {
                 u"Typing, clicking, or moving the pointer within the last two minutes counts as active."_s,
                 u"A playing video counts as watching. Music without input counts as listening for up to 15 "
                 "minutes."_s,
                 u"A locked or sleeping screen never counts as active."_s,
                 u"Being away for a full break length counts as a natural rest and restarts the count."_s,
             }},
            {u"What holds a break back"_s,
             u"A due break waits while any of these hold, then starts one minute after the last one clears."_s,
             {
                 u"A calendar event that is busy now, starts within five minutes, or would start during the break. "
                 "Free, all-day, and declined events don't count; turn off calendars that aren't yours in Routine "
                 "settings."_s,
                 u"A call: the microphone is in use."_s,
                 u"The time is outside your waking hours."_s,
                 u"The Home Assistant entity you chose is in one of its pause states."_s,
                 u"You paused the routine."_s,
             }},
            {u"During a break"_s,
             u"The screen dims behind a quiet countdown. Typing or a playing video holds the countdown until you "
             "step away again, and the break ends by itself when the time is up."_s},
            {u"Bypasses"_s,
             u"A break can be moved or skipped, but not without a moment's thought."_s,
             {
                 u"Postpone moves the break back a few minutes, a limited number of times per day."_s,
                 u"Skip asks you to type \u201CI am skipping this break\u201D first."_s,
                 u"Pausing from the tray menu for an hour, three hours or the rest of the day asks you to type "
                 "\u201CI am pausing my routine\u201D first."_s,
             }},
        },
    };
    return document;
}

IntegrationDescriptor RoutineConfig::descriptor() {
    // The first call also builds the help document, so help() must not call back into
    // descriptor(): re-entering a static's initialisation is undefined.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"routine"_s, u"Routine"_s, IntegrationCategory::productivity, u"figure.mind.and.body"_s, std::nullopt, help(),
        u"Notices when you're really at the computer and enforces short silent breaks, never during meetings, calls, "
        "or outside your waking hours."_s);
    return d;
}
