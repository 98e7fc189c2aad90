#pragma once

#include "HaldenCore/Sections/MouseConfig.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"

#include <QList>
#include <QString>

#include <optional>

class ConnectedMice;

// The choices of a mode's or the default mouse-profile picker: "None", then every profile of the connected mice,
// then the stored reference when no connected mouse has it (marked " (Not Connected)"), so it stays visible.
struct ModeProfileChoice {
    std::optional<MouseProfileRef> ref; // none: "None"
    QString label;
    bool operator==(const ModeProfileChoice&) const = default;
};

namespace ModeProfileChoices {
QList<ModeProfileChoice> of(const ConnectedMice& mice, const MouseConfig& names, const std::optional<MouseProfileRef>& stored);
// Menu options whose values are the choices' positions.
QList<QNOption> menuOptions(const QList<ModeProfileChoice>& choices);
// The position of the choice with this reference; that of "None" when there is none.
int position(const QList<ModeProfileChoice>& choices, const std::optional<MouseProfileRef>& ref);
} // namespace ModeProfileChoices
