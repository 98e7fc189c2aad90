#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Something that carries out the display utility's commands ("set -brightness=0.5 -name=DELL U2720Q",
// "get -nightShift", ...): an outside command-line tool, or this desktop's own display control.
class DisplayUtility {
public:
    enum class Transport {
        outsideTool, // a program run once per command
        desktop,     // the desktop's own facilities, in-process
    };
    struct Location {
        QString place; // the program's path, or a name for the desktop ("this desktop")
        Transport transport = Transport::outsideTool;
        bool operator==(const Location&) const = default;
    };

    virtual ~DisplayUtility() = default;
    // Where the utility is; none when this machine has none. Any thread; quick once warmed up.
    virtual std::optional<Location> detect() = 0;
    // Carries out one command at a detected location: the trimmed answer (possibly empty), or none when the
    // command failed or gave no usable answer. Blocks until it is done: call it off the main thread.
    virtual std::optional<QString> run(const Location& at, const QStringList& arguments) = 0;
};
