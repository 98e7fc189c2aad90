#include "HaldenCore/Sections/IntegrationDescriptor.h"

using namespace Qt::StringLiterals;

QString icon(IntegrationCategory category) {
    switch (category) {
    case IntegrationCategory::ai: return u"sparkles"_s;
    case IntegrationCategory::developer: return u"hammer"_s;
    case IntegrationCategory::communication: return u"message"_s;
    case IntegrationCategory::productivity: return u"bolt"_s;
    case IntegrationCategory::display: return u"display"_s;
    case IntegrationCategory::home: return u"house"_s;
    }
    return {};
}

namespace {

using C = IntegrationCategory;

IntegrationDescriptor entry(const QString& id, const QString& name, C category, const QString& icon,
                            std::optional<QString> externalAppName, HelpDocument help, const QString& description) {
    return {id, name, description, icon, category, u"Quorlin"_s, u"1.0"_s, true, std::move(externalAppName),
            std::move(help)};
}

} // namespace

IntegrationDescriptor IntegrationDescriptor::keyboard() {
    static const IntegrationDescriptor d = entry(
        u"keyboard"_s, u"Keyboard"_s, C::productivity, u"keyboard.fill"_s, u"Kanata + Espanso"_s, HelpDocument::keyboard(),
        u"Set timed double-press key actions in Kanata and create text replacements in Espanso. Both tools run "
        "independently of Quorlin."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::mouse() {
    static const IntegrationDescriptor d = entry(
        u"mouse"_s, u"Mouse"_s, C::productivity, u"computermouse.fill"_s, std::nullopt, HelpDocument::mouse(),
        u"Edit the onboard profiles of a supported gaming mouse (Redragon M801 RGB): DPI, polling rate, lighting and "
        "buttons. Modes can switch its profile per app."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::modes() {
    static const IntegrationDescriptor d = entry(
        u"modes"_s, u"Modes"_s, C::productivity, u"square.3.layers.3d"_s, std::nullopt, HelpDocument::modes(),
        u"Switch the Kanata layer and the mouse profile together for the app in front, e.g. a gaming layer and "
        "profile while a game runs. Uses the Keyboard and Mouse integrations."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::aiProcessing() {
    static const IntegrationDescriptor d = entry(
        u"aiProcessing"_s, u"AI Text Processing"_s, C::ai, u"sparkles"_s, std::nullopt, HelpDocument::aiProcessing(),
        u"Process selected text with LLM providers like OpenAI, Anthropic, and Ollama. Define custom actions and style "
        "rules."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::github() {
    static const IntegrationDescriptor d = entry(
        u"github"_s, u"GitHub"_s, C::developer, u"chevron.left.forwardslash.chevron.right"_s, std::nullopt,
        HelpDocument::github(),
        u"Browse your repositories, open in the file manager, pull, push, and commit from the command palette."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::whatsApp() {
    static const IntegrationDescriptor d = entry(
        u"whatsapp"_s, u"WhatsApp"_s, C::communication, u"message.fill"_s, std::nullopt, HelpDocument::whatsApp(),
        u"Quickly message your contacts via WhatsApp directly from the command palette."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::obsidian() {
    static const IntegrationDescriptor d = entry(
        u"obsidian"_s, u"Obsidian"_s, C::productivity, u"book.closed"_s, u"Obsidian"_s, HelpDocument::obsidian(),
        u"Search vault files, create quick notes, and append to your daily note from the palette."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::betterDisplay() {
    // No outside tool is required: without one, displays are controlled through the desktop's own facilities.
    static const IntegrationDescriptor d = entry(
        u"betterDisplay"_s, u"Display"_s, C::display, u"display"_s, std::nullopt,
        HelpDocument::betterDisplay(),
        u"Control display brightness, temperature, night light, and dark mode with profiles and schedules."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::homeAssistant() {
    static const IntegrationDescriptor d = entry(
        u"homeAssistant"_s, u"Home Assistant"_s, C::home, u"house.fill"_s, std::nullopt, HelpDocument::homeAssistant(),
        u"Toggle lights and switches, activate scenes, and flip helper modes on your Home Assistant instance \u2014 "
        "straight from the command palette."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::reachy() {
    static const IntegrationDescriptor d = entry(
        u"reachy"_s, u"Reachy"_s, C::home, u"figure.wave"_s, std::nullopt, HelpDocument::reachy(),
        u"Wake, dismiss, pause, and inspect a private Reachy Agent from the command palette."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::yourls() {
    static const IntegrationDescriptor d = entry(
        u"yourls"_s, u"YOURLS"_s, C::productivity, u"link"_s, std::nullopt, HelpDocument::yourls(),
        u"Shorten a selected URL with your self-hosted YOURLS instance and copy the short link."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::timeTracking() {
    static const IntegrationDescriptor d = entry(
        u"timeTracking"_s, u"Time Tracking"_s, C::productivity, u"clock.badge.checkmark"_s, std::nullopt,
        HelpDocument::timeTracking(),
        u"Log time to the Brenmark dashboard from the palette: type tt, a duration, a project and a note."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::shortcuts() {
    static const IntegrationDescriptor d = entry(
        u"shortcuts"_s, u"Apple Shortcuts"_s, C::productivity, u"square.stack.3d.up"_s, u"Shortcuts"_s,
        HelpDocument::shortcuts(),
        u"Run your Apple Shortcuts from the command palette with Enter, or open one in the Shortcuts app with "
        "Alt+Enter."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::tasks() {
    static const IntegrationDescriptor d = entry(
        u"tasks"_s, u"Tasks"_s, C::productivity, u"checklist"_s, std::nullopt, HelpDocument::tasks(),
        u"Capture and synchronize tasks through the command palette, dictation, a persistent overlay, and an "
        "authenticated local API."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::routine() {
    static const IntegrationDescriptor d = entry(
        u"routine"_s, u"Routine"_s, C::productivity, u"figure.mind.and.body"_s, std::nullopt, HelpDocument::routine(),
        u"Notices when you're really at the computer and enforces short silent breaks, never during meetings, calls, "
        "or outside your waking hours."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::textCleanup() {
    static const IntegrationDescriptor d = entry(
        u"textCleanup"_s, u"Text Cleanup"_s, C::productivity, u"wand.and.sparkles"_s, std::nullopt,
        HelpDocument::textCleanup(),
        u"Tidy copied text before you paste it: straighten curly quotes, normalize dashes and spacing, and strip "
        "zero-width and hidden control characters."_s);
    return d;
}

IntegrationDescriptor IntegrationDescriptor::typingSimulator() {
    static const IntegrationDescriptor d = entry(
        u"typingSimulator"_s, u"Typing Simulator"_s, C::productivity, u"keyboard.badge.ellipsis"_s, std::nullopt,
        HelpDocument::typingSimulator(),
        u"Replay text into any app with a natural, variable cadence for demos, screen recordings, and rehearsed "
        "presentations \u2014 pacing, pauses, and the occasional typo-and-fix."_s);
    return d;
}

QList<IntegrationDescriptor> IntegrationDescriptor::builtIn() {
    static const QList<IntegrationDescriptor> all{
        keyboard(), mouse(), modes(), aiProcessing(), github(), whatsApp(), obsidian(), betterDisplay(),
        homeAssistant(), reachy(), yourls(), timeTracking(), shortcuts(), tasks(), routine(), textCleanup(),
        typingSimulator(),
    };
    return all;
}
