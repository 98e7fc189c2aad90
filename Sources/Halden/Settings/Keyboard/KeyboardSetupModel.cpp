/*
 * Turns Kanata and Espanso state into the rows, options and decisions that the keyboard settings
 * pages show. The functions touch no widgets and keep nothing between calls: the caller passes in
 * a status, level or trial phase and carries out what comes back. Empty optionals carry meaning,
 * such as a check that has not answered yet or a layout that does not exist. The layout options
 * and choose() apply related conditions, so a change to when Pro may be tried concerns both.
 */
#include "Halden/Settings/Keyboard/KeyboardSetupModel.h"

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "Halden/Settings/Keyboard/KeyboardDraft.h"
#include "HaldenCore/Keyboard/EspansoCLI.h"

#include <QFileInfo>

namespace KeyboardSetupModel {

namespace {
const QString ok = QStringLiteral("checkmark.circle.fill");
const QString cross = QStringLiteral("xmark.circle.fill");
const QString pending = QStringLiteral("circle.dashed");
const QString triangle = QStringLiteral("exclamationmark.triangle.fill");
} // namespace

// A service that is installed but stopped does not count as missing setup. With a layout and a
// compatible device this gives false, and kanataRow() reports "Not Remapping" with the reload
// button instead.
bool needsSetup(const KanataStatus& status) {
    return !status.service || !status.configExists || status.compatibility.kind != KanataCompatibility::Kind::compatible;
}

KeyboardStatusRow setupRow() {
    return {cross, QStringLiteral("red"), QStringLiteral("Keyboard Not Set Up"),
            QStringLiteral("Installs what's missing: uinput access, the Beginner layout and the background service")};
}

KeyboardStatusRow layoutRow(const std::optional<KanataLevel>& level) {
    if (!level)
        return {QStringLiteral("keyboard"), {}, QStringLiteral("No Layout Yet"),
                QStringLiteral("Set Up Keyboard starts you on the Beginner layout")};
    switch (*level) {
    case KanataLevel::beginner:
        return {QStringLiteral("keyboard"), {}, QStringLiteral("Layout"), QStringLiteral("Caps Lock is Escape, and every other key types as usual.")};
    case KanataLevel::pro:
        return {QStringLiteral("keyboard"), {}, QStringLiteral("Layout"), QStringLiteral("Home row modifiers and extra layers.")};
    case KanataLevel::custom:
        return {QStringLiteral("keyboard"), {}, QStringLiteral("Layout"), QStringLiteral("Your own layout.")};
    }
    // Reached only for a value that no case names; the row is then empty.
    return {};
}

// The tests run from best to worst news, and the first match wins. The flag is cleared before the
// first return, so a caller that passes a pointer gets a defined value on every path; null is
// allowed.
KeyboardStatusRow kanataRow(const std::optional<KanataStatus>& status, bool* showsReload) {
    if (showsReload) *showsReload = false;
    if (!status) return {pending, QStringLiteral("muted"), QStringLiteral("Checking Kanata…"), std::nullopt};
    if (status->isRemapping()) {
        if (showsReload) *showsReload = true;
        // The dereference relies on isRemapping() being true only while a layer is known.
        return {ok, QStringLiteral("green"), QStringLiteral("Remapping Active"), QStringLiteral("Layer ") + keyboardLayerTitle(*status->layer)};
    }
    // Without a service there is nothing to reload, so this return comes before the flag is set.
    if (!status->service)
        return {cross, QStringLiteral("red"), QStringLiteral("Not Set Up"), QStringLiteral("Kanata runs as a background service once it's set up")};
    if (showsReload) *showsReload = true;
    // A diagnosis explains itself; only the general reason gets the pointer to the Advanced
    // section.
    return {cross, QStringLiteral("red"), QStringLiteral("Not Remapping"),
            status->diagnosis ? status->diagnosis->explanation(status->binary) : status->notRunningReason() + QStringLiteral(" Advanced shows why.")};
}

// Setup is tested before isRunning, so a missing binary is reported even if isRunning is true.
// Start is offered only when a binary exists and Espanso is not running.
KeyboardStatusRow espansoRow(const std::optional<EspansoSetup>& setup, bool isRunning,
                             const std::optional<qsizetype>& loadedReplacements, const std::optional<QString>& startError,
                             bool* showsStart) {
    if (showsStart) *showsStart = false;
    if (!setup) return {pending, QStringLiteral("muted"), QStringLiteral("Checking Espanso…"), std::nullopt};
    if (!setup->binary)
        return {cross, QStringLiteral("red"), QStringLiteral("Espanso Not Installed"),
                QStringLiteral("Set Up Keyboard can't install it on this system. Put an espanso program on PATH.")};
    // A count of 0 still reads "0 replacements loaded"; only an unknown count leaves the subtitle
    // out.
    if (isRunning)
        return {ok, QStringLiteral("green"), QStringLiteral("Espanso Running"),
                loadedReplacements ? std::optional(QStringLiteral("%1 replacements loaded").arg(*loadedReplacements)) : std::nullopt};
    if (showsStart) *showsStart = true;
    // An empty start error is treated like none, which avoids a bare "Couldn't start: ".
    return {cross, QStringLiteral("red"), QStringLiteral("Espanso Not Running"),
            startError && !startError->isEmpty() ? QStringLiteral("Couldn't start: ") + *startError
                                                 : QStringLiteral("Text replacements need Espanso running")};
}

std::optional<QString> managedFooter(const QString& configFile, const QString& home) {
    // canonicalFilePath() resolves links and is empty when the file does not exist. If /a/k.kbd
    // links to /b/k.kbd, the result differs from the absolute path and the footer names /b/k.kbd.
    // A link in a parent folder counts too, because whole paths are compared.
    const QString resolved = QFileInfo(configFile).canonicalFilePath();
    if (resolved.isEmpty() || resolved == QFileInfo(configFile).absoluteFilePath()) return std::nullopt;
    return QStringLiteral("Managed in ") + keyboardDisplayPath(resolved, home);
}

// Only decides; the caller carries out the result. An empty current level equals no pick, so the
// first test lets it through. That test also comes before the saving test, so picking the present
// level again stays silent during a save.
Choice choose(KanataLevel picked, const std::optional<KanataLevel>& current, bool isSavingEdit,
              const std::optional<KanataStatus>& status) {
    if (current == picked) return {};
    if (isSavingEdit) return {Choice::Kind::message, QString::fromLatin1(stillSavingText)};
    switch (picked) {
    case KanataLevel::beginner:
        // Only a custom layout asks first. Going from Pro, or from no known level, to Beginner
        // needs no confirmation.
        return {current == KanataLevel::custom ? Choice::Kind::confirmBeginner : Choice::Kind::useBeginner, {}};
    case KanataLevel::pro:
        // A trial needs a running Kanata to test the fallback and a present layout to return to,
        // hence both conditions.
        if (status && status->isRemapping() && current) return {Choice::Kind::startPro, {}};
        return {Choice::Kind::message, QString::fromLatin1(proNeedsKanataText)};
    case KanataLevel::custom: return {};
    }
    return {};
}

QList<LevelOption> layoutOptions(KanataLevel initial, const std::optional<KanataStatus>& status) {
    QList<LevelOption> options{
        {KanataLevel::beginner, QStringLiteral("Beginner"),
         QStringLiteral("Caps Lock is Escape, or opens apps when held with a letter. Hold Tab for arrows on H J K L. "
                        "Every other key types as usual."),
         std::nullopt},
        {KanataLevel::pro, QStringLiteral("Pro"),
         QStringLiteral("Home row modifiers plus number, symbol, navigation, mouse, Vim and gaming layers. "
                        "Double-tap right Shift for normal typing."),
         std::nullopt},
    };
    // Index 1 is Pro, so this depends on the order of the list above. Someone already on Pro keeps
    // the option enabled even while Kanata is stopped.
    if (!(status && status->isRemapping()) && initial != KanataLevel::pro)
        options[1].disabledReason = QStringLiteral("Needs Kanata running, so you can try its fallback first. Finish setup.");
    // Custom is listed only for someone who has such a layout, since there is no preset to switch
    // to.
    if (initial == KanataLevel::custom)
        options.append({KanataLevel::custom, QStringLiteral("Custom"),
                        QStringLiteral("Your own layout. Choosing Beginner or Pro replaces it, after a backup."), std::nullopt});
    return options;
}

KeyboardStatusRow proStatusRow(const KanataProTrial::Phase& phase) {
    using K = KanataProTrial::Phase::Kind;
    switch (phase.kind) {
    case K::applying: return {pending, QStringLiteral("muted"), QStringLiteral("Loading Pro…"), QStringLiteral("Kanata switches to Pro in a moment")};
    case K::waitingForFallback:
        return {triangle, QStringLiteral("orange"), QStringLiteral("Try It Now"),
                QStringLiteral("Double-tap right Shift. Your previous layout comes back after a minute or when you cancel.")};
    case K::verified:
        return {ok, QStringLiteral("green"), QStringLiteral("Normal Typing Works"),
                QStringLiteral("Keep Pro, then double-tap right Shift to start using it")};
    // The failed phase is the only one whose own message is shown.
    case K::failed: return {cross, QStringLiteral("red"), QStringLiteral("Pro Wasn't Kept"), phase.message};
    }
    return {};
}

QString proCancelLabel(const KanataProTrial::Phase& phase) {
    return phase.kind == KanataProTrial::Phase::Kind::failed ? QStringLiteral("Close") : QStringLiteral("Cancel");
}
// Keep stays visible but unusable while Pro loads and while the fallback is untested. It becomes
// usable once verified and disappears on failure, when the other button reads "Close".
bool proShowsKeep(const KanataProTrial::Phase& phase) { return phase.kind != KanataProTrial::Phase::Kind::failed; }
bool proCanKeep(const KanataProTrial::Phase& phase) { return phase.kind == KanataProTrial::Phase::Kind::verified; }

} // namespace KeyboardSetupModel
