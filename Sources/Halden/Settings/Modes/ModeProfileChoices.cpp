#include "Halden/Settings/Modes/ModeProfileChoices.h"

#include "Halden/Settings/Mouse/ConnectedMice.h"

namespace ModeProfileChoices {

QList<ModeProfileChoice> of(const ConnectedMice& mice, const MouseConfig& names, const std::optional<MouseProfileRef>& stored) {
    QList<ModeProfileChoice> choices{{std::nullopt, QStringLiteral("None")}};
    for (const ConnectedMice::ProfileOption& option : mice.profileOptions(names, {stored})) choices.append({option.ref, option.label});
    return choices;
}

QList<QNOption> menuOptions(const QList<ModeProfileChoice>& choices) {
    QList<QNOption> options;
    for (qsizetype i = 0; i < choices.size(); ++i) options.append({int(i), choices[i].label});
    return options;
}

int position(const QList<ModeProfileChoice>& choices, const std::optional<MouseProfileRef>& ref) {
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].ref == ref) return int(i);
    return 0;
}

} // namespace ModeProfileChoices
