#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QSet>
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

    // What the utility found to control. An outside tool controls whatever it controls (`everything`); the
    // desktop's own control lists its parts.
    struct Reach {
        bool everything = false;
        QStringList monitors;             // DDC/CI monitors, by model name
        std::optional<QString> backlight; // the built-in panel's backlight device
        int colourOutputs = 0;            // outputs that take colour ramps
        bool nightLight = false;          // the desktop's Night Light
        bool darkMode = false;            // the desktop's colour scheme
        QSet<QString> settings;           // the setting keys that can be changed here ("brightness", ...)

        static Reach all() {
            Reach r;
            r.everything = true;
            return r;
        }
        bool canChange(const QString& key) const { return everything || settings.contains(key); }
        bool isEmpty() const { return !everything && settings.isEmpty(); }
        bool operator==(const Reach&) const = default;
    };

    // What one command came to: the trimmed answer (possibly empty), or why there is none. An error of kind
    // `notAvailable` means the setting cannot be changed on this system at all; its detail says why, for people.
    using Answer = Result<QString, PlatformError>;

    // A setting's name for people ("Color temperature", "Night Light"); the key itself when it is unknown.
    static QString settingName(const QString& key);

    virtual ~DisplayUtility() = default;
    // Where the utility is; none when this machine has none. Any thread; quick once warmed up.
    virtual std::optional<Location> detect() = 0;
    // Carries out one command at a detected location. Blocks until it is done: call it off the main thread.
    virtual Answer run(const Location& at, const QStringList& arguments) = 0;
    // What the utility at `at` can change. May block (monitors are probed): call it off the main thread.
    virtual Reach reach(const Location& at) {
        (void)at;
        return Reach::all();
    }
    // Lets go of what was kept between commands (the monitor list, loaded libraries' handles); the next command
    // finds it again.
    virtual void rest() {}
};
