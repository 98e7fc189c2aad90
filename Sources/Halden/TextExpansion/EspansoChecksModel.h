#pragma once

#include "Halden/Keyboard/KeyboardPaneHelpers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class EspansoRuntime;

// The rows of the "Espanso Checks" card, computed from the runtime on every redraw.
struct EspansoCheckRow {
    enum class Id { espanso, secureInput, lastReload, configFolder, matchesFile };
    Id id = Id::espanso;
    KeyboardCheck check = KeyboardCheck::passed;
    QString title;
    QString detail; // empty: no subtitle
    bool operator==(const EspansoCheckRow&) const = default;
};

struct EspansoChecks {
    QList<EspansoCheckRow> above;   // always shown, before the details toggle
    QList<EspansoCheckRow> details; // healthy checks, shown when the details are open
    std::optional<QString> footer;  // "Managed in <folder>" when the match file is a link
    std::optional<QString> actionTitle; // "Restart" or "Start"; none without Espanso
    bool actionEnabled = false;
    bool canOpenLog = false;
    bool canOpenFolder = false;

    // None while Espanso's set-up is not known (the card is not shown then).
    static std::optional<EspansoChecks> of(const EspansoRuntime& runtime);
    // "Reloaded at <time>", "Changed at <time> · Espanso wasn't running", "Failed at <time>: <message>".
    static QString lastApplyText(const EspansoRuntime& runtime);
};
