/*
 * Builds the built-in help pages, one function for each page. A page is filled by position: a key,
 * a title, a summary, then its sections; a section gives a heading and a body, optionally followed
 * by a list of points and a list of examples. Each page is made on the first call to its function,
 * kept in a function-local static and returned by value, so callers hold copies and cannot change
 * the kept one. The functions share no state and may be called in any order. The pages are plain
 * data: an edit here changes what is explained, not how a feature behaves.
 */
#include "HaldenCore/Sections/HelpDocument.h"

using namespace Qt::StringLiterals;

// The texts that name keys, files, commands, typed phrases or limits are those the features implement;
// keep them in step with the features.

HelpDocument HelpDocument::keyboard() {
    // Adjacent literals join into one string before `_s` is applied, so the suffix stands once,
    // after the last piece, and only the first piece needs the `u`. A piece that breaks between
    // words carries the space at its end; without it "own" and "when" in the Setup text would run
    // together. The two .yml paths under Text replacements are relative to Espanso's configuration
    // folder.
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
    // Copies the page out. The static is initialised once, even when several threads make the
    // first call together, and later calls come straight to this copy.
    return document;
}

// Three ways of connecting are kept apart here: a pasted API key, the ChatGPT sign-in, which uses
// no API key but needs a client ID, and the OpenRouter sign-in, which ends in a key. The promise
// that keys never reach the configuration file is made for API keys in general, so it covers a
// provider added later as well.
HelpDocument HelpDocument::aiProcessing() {
    // The order of the text sources matters to the reader: the selection comes first, and the
    // clipboard is used only when nothing is selected. Text copied earlier is therefore ignored
    // while something is selected.
    static const HelpDocument document{
        u"aiProcessing"_s,
        u"AI Text Processing"_s,
        u"Transform selected text with configured language-model providers and reusable actions."_s,
        {
            {u"Getting started"_s,
             u"Connect at least one provider and pick its model. Then select text in any app and press an action's "
             "shortcut, or choose the action in the command palette."_s},
            {u"API keys"_s,
             u"API keys are stored in the keyring, never in the configuration file. Each provider keeps its own key, "
             "which you can replace or remove at any time."_s},
            {u"ChatGPT plan"_s,
             u"Sign in with your ChatGPT account to use the models of your plan without an API key. The sign-in opens "
             "in your browser and returns to Quorlin when it is done. It needs the OAuth client ID that OpenAI issued "
             "for the application, entered under AI Setup > Advanced; until one is set, ChatGPT is not offered and "
             "OpenAI works with an API key."_s},
            {u"OpenRouter"_s,
             u"OpenRouter gives one key for models from many vendors. Sign in with OpenRouter in your browser to "
             "create a key for Quorlin, or paste a key you already have."_s},
            {u"Using actions"_s,
             u"An action sends the selected text with its instructions to the provider. The result replaces the "
             "selection, opens in a preview to read and copy, or comes with a short explanation. When nothing is "
             "selected, the action works on the clipboard text."_s},
            {u"Customization"_s,
             u"Create your own actions with a prompt, an output mode, a shortcut and, if you like, their own provider "
             "and model. Constants hand details such as your name, role or language to actions, and the style rules "
             "are added to every action's prompt."_s},
        },
    };
    return document;
}

// The points under Profiles follow the fields of DictationProfile: shortcut mode, speech model and
// language, intent, post-processing mode, custom prompt, the four context flags, and the delivery
// mode with keepInClipboard. Nothing links the two in code, so a field added to or dropped from
// that struct has to be carried over here by hand. The same holds for the values named in a point,
// such as raw, light and improve.
HelpDocument HelpDocument::voiceTranscription() {
    // "The last two modes" counts from the order toggle, push-to-talk, hybrid in the same
    // paragraph; reordering them would attach the maximum duration to the wrong modes. The limit
    // belongs to the modes that wait for a key release, since a missed release would otherwise
    // leave the recording running. Toggle ends on a second press and needs no release.
    static const HelpDocument document{
        u"voiceTranscription"_s,
        u"Voice Transcription"_s,
        u"Dictate into any app with an on-device Ondel engine bundled in Quorlin, then let Quorlin polish the text "
        "using what is on your screen."_s,
        {
            {u"How it works"_s,
             u"Press a profile's shortcut and speak. Ondel transcribes on this computer, and Quorlin delivers the text "
             "to the app in front."_s,
             {
                 u"Each profile has its own shortcut, speech model, AI pass, context and delivery."_s,
                 u"Toggle presses to start and stop, push-to-talk records while the keys are held, and hybrid does "
                 "both: a quick tap toggles, a longer hold talks. Recordings in the last two modes stop after the "
                 "maximum duration, in case a key release is missed."_s,
                 u"Only one recording runs at a time. Another profile's shortcut stops it and delivers it with the "
                 "profile that started it, without starting a second one."_s,
                 u"A second press while a dictation is still being polished is ignored."_s,
             }},
            {u"Profiles"_s,
             u"A profile is one way of dictating. Dictate and Screen-Aware Writing come built in; add your own for "
             "other languages or tasks."_s,
             {
                 u"Shortcut mode: toggle, push-to-talk or hybrid."_s,
                 u"Speech model and language: which Ondel model transcribes, and in which language."_s,
                 u"Intent: plain dictation, or writing from a spoken description with the active window as context."_s,
                 u"AI pass: raw keeps the transcript as spoken; light and improve polish it with your AI provider, "
                 "improve more thoroughly."_s,
                 u"Custom prompt: your own instructions for the AI pass."_s,
                 u"Context: the window's details, the selected text, the clipboard and the text on screen."_s,
                 u"Delivery: paste into the app in front or only copy, and whether the text stays on the clipboard."_s,
             }},
            {u"Speech Model"_s,
             u"Download and choose the speech models Ondel uses. Larger models are more accurate but slower; the "
             "comparison shows how they do on this computer."_s},
            {u"Sounds"_s,
             u"Choose the sounds that mark the start and end of a recording, or turn them off. Audio that is playing "
             "can be muted while you dictate."_s},
            {u"Vocabulary"_s,
             u"Add names and terms Ondel should recognize, with the spelling to use, so they come out right in the "
             "finished text."_s},
            {u"Engine Settings"_s,
             u"Settings of the Ondel engine itself, such as the microphone it records from, its default language and "
             "its own text processing."_s},
            {u"Import from Ondel"_s,
             u"If you used Ondel on its own before, Quorlin offers once to import its settings, vocabulary and speech "
             "model, so you can carry on where you left off."_s},
            {u"Requirements"_s,
             u"Dictation needs access to the microphone. Screen-aware writing and screen text also need permission to "
             "record the screen, and pasting needs accessibility access."_s},
        },
    };
    return document;
}

// The key, the title and all texts equal those that GitHubConfig::help() builds. The two functions
// keep separate statics, so new wording here does not reach the other page; keeping them equal
// means editing both.
HelpDocument HelpDocument::github() {
    // The page does not say which actions the two key combinations run, because GitHubConfig
    // stores that choice in cmdReturnAction and shiftReturnAction. Naming the defaults, the
    // terminal and the local folder, would be wrong for a user who changed them.
    static const HelpDocument document{
        u"github"_s,
        u"GitHub"_s,
        u"Search repositories and run common local or remote repository actions from the palette."_s,
        {
            {u"Getting started"_s,
             u"Add a personal access token in settings; it is stored in the keyring. Quorlin lists your repositories "
             "and finds their local clones in your project folders."_s},
            {u"Palette"_s,
             u"Type a repository's name to open it on GitHub or in its folder, pull, push, or commit and push. "
             "Ctrl+Enter and Shift+Enter run the two actions you chose in settings."_s},
        },
    };
    return document;
}

// The points add up on a single line of text. With every fix on, the word Wait in curly quotes,
// followed inside them by an ellipsis character and after them by two spaces and a CRLF, comes out
// in straight quotes with three periods, no trailing spaces and a single LF.
HelpDocument HelpDocument::textCleanup() {
    // The closing sentence ties this list to the typing simulator, so a fix added or dropped here
    // also changes what the reader expects that feature to type. The simulator's own page does not
    // mention the fixes.
    static const HelpDocument document{
        u"textCleanup"_s,
        u"Text Cleanup"_s,
        u"Normalize copied text so it uses plain punctuation, predictable spacing, and no invisible characters."_s,
        {
            {u"What it fixes"_s,
             u"Each fix can be turned on or off in settings."_s,
             {
                 u"Curly quotes and apostrophes become straight ASCII quotes."_s,
                 u"En, em and figure dashes and the minus sign become a plain hyphen."_s,
                 u"The ellipsis character becomes three periods."_s,
                 u"Zero-width and bidirectional control characters are removed."_s,
                 u"Runs of spaces, and exotic space characters, collapse to single spaces."_s,
                 u"Trailing whitespace is trimmed and CRLF/CR line endings become LF."_s,
             }},
            {u"Using it"_s,
             u"Use the shortcut or the command palette to clean the selected text or the clipboard, then paste. The "
             "typing simulator applies the same fixes before it types."_s},
        },
    };
    return document;
}

// The default figures can be checked against each other. In 1,000 letters, about 3% mistyped makes
// 30 typos, and about 60% of those, 18, are fixed at once, which leaves about 12 for later. At the
// usual five characters a word, 1,000 characters are 200 words, so 52 WPM takes just under four
// minutes before pauses and corrections. If the simulator's defaults change, these figures have to
// change with them.
HelpDocument HelpDocument::typingSimulator() {
    // The wait for the shortcut keys matters because a modifier still held down would turn the
    // first typed letters into key combinations in the target app.
    static const HelpDocument document{
        u"typingSimulator"_s,
        u"Typing Simulator"_s,
        u"Type text into any app the way a person would, for demos, screen recordings and rehearsed presentations."_s,
        {
            {u"Getting started"_s,
             u"Copy the text you want typed, put the cursor where it should go and press the shortcut."_s,
             {
                 u"The text comes from the clipboard, or from a file chosen in settings."_s,
                 u"Esc stops typing at any time; so does pressing the shortcut again."_s,
                 u"Typing waits until you let go of the shortcut keys, so they never mix with the text."_s,
             }},
            {u"How it types"_s,
             u"Every run is different: the pace changes from word to word, and pauses fall where a person would "
             "stop to think."_s,
             {
                 u"Defaults follow keystroke studies: about 52 WPM, about 3% of letters mistyped, about 60% of typos "
                 "fixed at once."_s,
                 u"Typos are real keystrokes: a neighboring key, a missed, swapped or extra letter, noticed a few "
                 "letters later and fixed with Backspace."_s,
                 u"Style shows how long a 1,000-character page takes with the current settings."_s,
             }},
            {u"Record your own typing"_s,
             u"Type a practice passage in settings so the simulator learns your rhythm."_s,
             {
                 u"Only timings are kept: the time between letters, at pauses and when correcting."_s,
                 u"Once enough typing is recorded, the simulator types with your timing instead of the defaults."_s,
             }},
        },
    };
    return document;
}

// The country code is asked for because WhatsApp addresses people by their full international
// number. A number in national form, with a leading zero in place of the code, does not identify
// the contact.
HelpDocument HelpDocument::whatsApp() {
    static const HelpDocument document{
        u"whatsapp"_s,
        u"WhatsApp"_s,
        u"Open conversations with configured contacts directly from the command palette."_s,
        {
            {u"Contacts"_s,
             u"Add the people you write to most, each with a name and a phone number including the country code."_s},
            {u"Palette"_s, u"Type a contact's name and press Enter to open the conversation in WhatsApp."_s},
        },
    };
    return document;
}

// Leaving the vault empty is a valid choice and not an unfinished setup: the target is then
// whichever vault is open in Obsidian, so two captures can end up in different vaults. Capture
// names two alternatives, and the setting picks one of them for the text.
HelpDocument HelpDocument::obsidian() {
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

// The page describes two routes in order of preference: the display tool when the PATH has it, and
// the desktop's own means otherwise. The kernel module and the device access concern only the
// second route, and there only monitors: i2c-dev provides the /dev/i2c-* nodes through which
// DDC/CI messages travel, so loading the module and being allowed to open the nodes are two
// separate conditions.
HelpDocument HelpDocument::betterDisplay() {
    // "Each only when it holds a value" means that a profile can be partial. One that holds just a
    // brightness and dark mode changes those two and leaves contrast, gain, gamma and the rest as
    // they are, so two such profiles can be applied one after the other and both keep their
    // effect.
    static const HelpDocument document{
        u"betterDisplay"_s,
        u"Display"_s,
        u"Control display settings and apply saved display profiles from Quorlin."_s,
        {
            {u"Requirements"_s,
             u"Quorlin uses a display tool (betterdisplaycli) when one is on the PATH. Otherwise it works through the "
             "desktop: monitors over DDC/CI (it needs the i2c-dev kernel module and access to /dev/i2c-*), a laptop "
             "panel's backlight, color ramps for temperature and gamma, the desktop's Night Light and its color "
             "scheme."_s},
            {u"Profiles and schedules"_s,
             u"A profile sets brightness, color temperature, contrast, gain, gamma, Night Light, dark mode and True "
             "Tone, each only when it holds a value. Schedules apply a profile at a time of day, to one display or "
             "to all of them."_s},
        },
    };
    return document;
}

// The page asks for a long-lived token because Home Assistant's ordinary access tokens expire
// after a short time and have to be renewed. The three verbs under Palette follow the kinds of
// entity: lights and switches have two states to toggle, a scene can only be activated because it
// has no off state, and a helper may offer several modes to switch between.
HelpDocument HelpDocument::homeAssistant() {
    static const HelpDocument document{
        u"homeAssistant"_s,
        u"Home Assistant"_s,
        u"Control selected Home Assistant entities from the command palette."_s,
        {
            {u"Connection"_s,
             u"Enter the address of your Home Assistant server and a long-lived access token; the token is stored in "
             "the keyring."_s},
            {u"Entities"_s,
             u"Choose which lights, switches, scenes and helpers appear in the palette, or keep the recommended "
             "selection."_s},
            {u"Palette"_s, u"Type an entity's name to toggle it, activate a scene or switch a helper mode."_s},
        },
    };
    return document;
}

// The audio section promises a pair of steps, lowering the volume and restoring it. A conversation
// can end in more than one way, so the text stays true only if each of them leads to the second
// step.
HelpDocument HelpDocument::reachy() {
    static const HelpDocument document{
        u"reachy"_s,
        u"Reachy"_s,
        u"Control a Reachy Agent on your private network from the command palette."_s,
        {
            {u"Connection"_s, u"Enter the address of the Reachy Agent on your private network."_s},
            {u"Conversation"_s,
             u"Wake the agent to start a conversation, dismiss it when you are done, pause it, or check its status "
             "from the palette."_s},
            {u"Computer audio"_s,
             u"Quorlin can lower the computer's volume while you talk to the robot and restore it afterwards."_s},
        },
    };
    return document;
}

// The signature token is what YOURLS offers for calling its API without a user name and password,
// which is why the page asks for no account. The short link goes to the clipboard and does not
// replace the selected URL, so the reader still has to paste it.
HelpDocument HelpDocument::yourls() {
    static const HelpDocument document{
        u"yourls"_s,
        u"YOURLS"_s,
        u"Shorten selected URLs through a self-hosted YOURLS installation."_s,
        {
            {u"Connection"_s,
             u"Enter the address of your YOURLS installation and its signature token; the token is stored in the "
             "keyring."_s},
            {u"Usage"_s, u"Select a URL in any app and shorten it from the palette; the short link is copied."_s},
        },
    };
    return document;
}

// A bare whole number is minutes, while a decimal sign or a colon makes it hours. So 45 is 45
// minutes, but 1.5 is 1.5 times 60, or 90 minutes, the same as 1:30 and 1h30; a comma serves as
// the decimal sign too. For projects, "web" has three characters and begins a word of Company
// Website, whereas "we" is too short and "site" begins no word there, so neither picks that
// project.
HelpDocument HelpDocument::timeTracking() {
    // The end-time examples subtract the duration from the end: 15:30 less 45 minutes is 14:45,
    // and 0:30 less an hour crosses midnight to 23:30 the day before. "1h at 12" shows the daytime
    // case, since noon is the closer twelve only between 06:00 and 18:00. Hour 0 lies outside 1 to
    // 12, so 0:30 is taken as written. The empty braces stand for a section without points and
    // keep the examples in their own position.
    static const HelpDocument document{
        u"timeTracking"_s,
        u"Time Tracking"_s,
        u"Log time to the Brenmark dashboard from the command palette."_s,
        {
            {u"Connection"_s, u"Enter the address of your Brenmark dashboard."_s},
            {u"Logging time"_s,
             u"Type tt, then a duration, optionally a project and a note, in any order. Enter logs the entry; the "
             "preview row shows the project, the time range and the note first. The entry ends now unless you give "
             "an end time, and starts a duration earlier."_s},
            {u"Duration"_s,
             u"Required, between 1 minute and 24 hours. A bare number is minutes. Decimals and a colon are hours. An "
             "optional for or für in front is ignored."_s,
             {},
             {
                 {u"45"_s, u"45 minutes"_s},
                 {u"30m, 30 min, 30 minutes"_s, u"Minutes"_s},
                 {u"1h, 2 hours, 2 std"_s, u"Hours"_s},
                 {u"1h30, 1h30m, 1h 30m, 1:30"_s, u"1 hour 30 minutes"_s},
                 {u"1.5, 1,5, 1.5h"_s, u"1 hour 30 minutes"_s},
             }},
            {u"End time and day"_s,
             u"at, @, bis or until set when the entry ends. Without am or pm, an hour from 1 to 12 written without a "
             "leading zero means whichever of the morning or afternoon is closer to now. yesterday or gestern moves "
             "the end to the same time yesterday, or to the end time you gave, yesterday."_s,
             {},
             {
                 {u"1h at 12"_s, u"11:00 to 12:00"_s},
                 {u"at 3:30pm 45"_s, u"14:45 to 15:30"_s},
                 {u"yesterday 2h"_s, u"Ending now, yesterday"_s},
                 {u"at 0:30 1h"_s, u"Yesterday 23:30 to 00:30"_s},
             }},
            {u"Project and note"_s,
             u"The first remaining word picks the project when it has at least three characters and begins a word of "
             "a project name, so web picks Company Website. With one active project it is used when nothing "
             "matches; with several, the palette shows one row per project. Everything else becomes the note, up to "
             "500 characters. Projects that are done are left out."_s},
        },
    };
    return document;
}

// "At most every 30 seconds" describes a limit and not a timer: opening the palette at 10:00:00
// and again at 10:00:20 refreshes the list once, and the next refresh comes with the first opening
// from 10:00:30 on. A shortcut created in between is missing until then, which is what the Refresh
// button is for.
HelpDocument HelpDocument::shortcuts() {
    // On this page "shortcut" means an entry of the Shortcuts app, while most other pages use the
    // word for a key combination. The wording has to keep the two apart where keys are named as
    // well.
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

// The hold rules combine. If a break is due at 10:00 while a call lasts until 10:07 and a busy
// event until 10:10, the last hold clears at 10:10 and the break starts at 10:11. An event at
// 10:04 holds it as well, being less than five minutes away. One at 10:08 does so only when the
// break would still be running by then, as a ten-minute break would.
HelpDocument HelpDocument::routine() {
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

// The lead times work out like this: a task due on the 10th shows up in Today on the 10th without
// a priority, on the 8th with normal priority and on the 3rd with high. A reminder of its own
// replaces that lead: the second example is due in 14 days and asks for 5 days before, so it
// appears after 9 days. "For 30 minutes" in the first example is workload and does not move the
// deadline. A numeric date such as 3/4 is the 3rd of April.
HelpDocument HelpDocument::tasks() {
    // An example may hold one text or two: the phrases to type stand alone, while the header line
    // has a label beside it. Under Local API, the expected revision detects lost updates: if two
    // programs read revision 7 and one of them saves, the other still sends 7 and is told of the
    // conflict. Tombstones are needed because a client that fetches only changes could not
    // otherwise tell a deleted task from an unchanged one.
    static const HelpDocument document{
        u"tasks"_s,
        u"Tasks"_s,
        u"Capture tasks quickly, focus on work that needs attention, and synchronize external systems through the "
        "local API."_s,
        {
            {u"Command palette"_s,
             u"Type task followed by what needs doing. Dates, times, priorities, reminders and effort are recognized "
             "and taken out of the title."_s,
             {
                 u"A task without date language defaults to today."_s,
                 u"Dates prefer YYYY-MM-DD. Ambiguous numeric dates use day, month, year."_s,
                 u"A weekday means its next upcoming occurrence."_s,
                 u"Bare times such as 15.30 are recognized only alongside date language."_s,
                 u"In 2 hours sets a deadline. For 2 hours records estimated workload."_s,
             },
             {
                 {u"task call Anna tomorrow at 15:30 high priority for 30 minutes"_s},
                 {u"task submit report in 2 weeks remind 5 days before"_s},
             }},
            {u"Today and All"_s,
             u"Today shows what needs attention now; All lists every open task, each after the task it waits for."_s,
             {
                 u"Tasks without a date always appear in Today."_s,
                 u"Unprioritized future tasks appear on their due day."_s,
                 u"Normal priority appears two days early and High appears seven days early."_s,
                 u"An explicit reminder lead overrides priority timing."_s,
             }},
            {u"Overlay"_s,
             u"The task panel docks to an edge of the screen and stays on every workspace. Turn it off in settings "
             "if you prefer the palette alone."_s},
            {u"Dependencies"_s,
             u"A task can wait for another task to be done first."_s,
             {
                 u"A task waits for at most one other task."_s,
                 u"A waiting task is marked as blocked and shows the task it waits for."_s,
                 u"Blocked tasks are listed after the task they wait for."_s,
                 u"Completing the other task unblocks the waiting one."_s,
             }},
            {u"Completed"_s,
             u"Completed tasks move to the Completed list, most recent first. Reopen one to bring it back."_s},
            {u"Local API"_s,
             u"Other programs can read and change tasks over HTTP with the token shown in settings."_s,
             {
                 u"Subscribe to GET /v1/tasks/events for authenticated push notifications."_s,
                 u"Use revision and changedAfter for reconnect catch-up, including deleted-task tombstones."_s,
                 u"Send expectedRevision with shared-task updates to detect conflicting edits."_s,
             },
             {
                 {u"Authorization: Bearer <token>"_s, u"Header"_s},
             }},
            {u"AI agents"_s,
             u"AI agents manage tasks through the Quorlin task MCP server, which talks to the local API."_s,
             {
                 u"task_create accepts the same natural-language dates and priorities as the command palette."_s,
                 u"task_list, task_get, task_update, and task_delete provide synchronized task management."_s,
                 u"Set completed to true or false with task_update to complete or reopen a task."_s,
                 u"Set blocked_by_task_id or clear_blocked_by_task_id with task_update to manage dependencies."_s,
             }},
        },
    };
    return document;
}

// The number after USB is the vendor and product id in hexadecimal, as device listings print it,
// so a reader can compare it with their own mouse. The promise to restore the previous settings
// depends on their being known before the first write, so applying changes has to keep that order.
HelpDocument HelpDocument::mouse() {
    // The DPI button steps through the enabled stages only, so with two of them enabled it
    // switches back and forth between those two.
    static const HelpDocument document{
        u"mouse"_s,
        u"Mouse"_s,
        u"Edit the profiles stored on a supported gaming mouse."_s,
        {
            {u"Supported mice"_s,
             u"Quorlin supports the Redragon M801 RGB (USB 04d9:fc58) with its USB cable plugged in."_s},
            {u"Profiles"_s,
             u"The mouse keeps five profiles. Each has its own DPI stages, polling rate, lighting and buttons; give "
             "them names to tell them apart."_s},
            {u"Applying changes"_s,
             u"Changes are written to the mouse when you apply them. If writing fails, the mouse's previous settings "
             "are restored."_s},
            {u"DPI and buttons"_s,
             u"The DPI button cycles through the enabled DPI stages. Each button can click, change the DPI stage, or "
             "do nothing."_s},
        },
    };
    return document;
}

// The switch works from both ends: an app coming to the front selects layer and profile, and a
// layer chosen on the keyboard selects the profile. The mouse falls back to the default profile
// only when no mode applies, and a default of None leaves the mouse on the profile it had last.
HelpDocument HelpDocument::modes() {
    // The sample path begins and ends with a slash, so as a piece of an executable path it stands
    // for whole folder names; a folder called "runtime-old" would not contain it. A shorter piece
    // such as "java" would also fit unrelated programs, which is why the example shows a
    // distinctive part. The empty braces before it again mean that the section has no points.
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
