#pragma once

#include "Halden/Keyboard/KanataProTrial.h"
#include "HaldenCore/Keyboard/KanataLayout.h"
#include "HaldenCore/Keyboard/KanataStatus.h"

#include <QList>
#include <QString>

#include <optional>

struct EspansoSetup;

// One status row of the Setup tab: its symbol, colour ("green", "orange", "red", "muted" or empty for the
// default), title and subtitle.
struct KeyboardStatusRow {
    QString icon;
    QString color;
    QString title;
    std::optional<QString> subtitle;
    bool operator==(const KeyboardStatusRow&) const = default;
};

// The decisions of the Setup tab, the Layout page and the Try Pro page, without a screen.
namespace KeyboardSetupModel {

// Something essential is missing: the service, the layout or a fitting uinput device.
bool needsSetup(const KanataStatus& status);
KeyboardStatusRow setupRow();
// The layout row: the level with its description, or "No Layout Yet" without a layout.
KeyboardStatusRow layoutRow(const std::optional<KanataLevel>& level);
// The kanata row; `showsReload` says whether the Reload Keyboard button stands beside it.
KeyboardStatusRow kanataRow(const std::optional<KanataStatus>& status, bool* showsReload = nullptr);
// The Espanso row; `showsStart` says whether the Start button stands beside it.
KeyboardStatusRow espansoRow(const std::optional<EspansoSetup>& setup, bool isRunning,
                             const std::optional<qsizetype>& loadedReplacements, const std::optional<QString>& startError,
                             bool* showsStart = nullptr);
// "Managed in …" when the layout file is a link; none otherwise.
std::optional<QString> managedFooter(const QString& configFile, const QString& home);

// What choosing a level on the Layout page does.
struct Choice {
    enum class Kind { nothing, message, confirmBeginner, useBeginner, startPro };
    Kind kind = Kind::nothing;
    QString message;
    bool operator==(const Choice&) const = default;
};
Choice choose(KanataLevel picked, const std::optional<KanataLevel>& current, bool isSavingEdit,
              const std::optional<KanataStatus>& status);
inline constexpr auto stillSavingText = "Your last key change is still saving. Try again in a moment.";
inline constexpr auto proNeedsKanataText =
    "Pro needs Kanata running, so you can try its fallback before keeping it. Finish setup first.";

// The Layout page's options, in order.
struct LevelOption {
    KanataLevel level;
    QString title;
    QString description;
    std::optional<QString> disabledReason;
    bool operator==(const LevelOption&) const = default;
};
QList<LevelOption> layoutOptions(KanataLevel initial, const std::optional<KanataStatus>& status);

// The Try Pro page: the status row and its buttons.
KeyboardStatusRow proStatusRow(const KanataProTrial::Phase& phase);
QString proCancelLabel(const KanataProTrial::Phase& phase);
bool proShowsKeep(const KanataProTrial::Phase& phase);
bool proCanKeep(const KanataProTrial::Phase& phase);

} // namespace KeyboardSetupModel
