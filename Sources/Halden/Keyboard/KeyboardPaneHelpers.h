#pragma once

#include <QString>

// Small pieces the keyboard screens share.

// A path for display, with the home folder shown as "~" (only for paths inside it).
QString keyboardDisplayPath(const QString& path);
QString keyboardDisplayPath(const QString& path, const QString& home);

// The state of one set-up check, drawn as a coloured symbol at the start of its row.
enum class KeyboardCheck { passed, warning, failed, unknown };
struct KeyboardCheckLook {
    QString symbol;
    QString color; // "green", "orange", "red" or "muted"
    bool operator==(const KeyboardCheckLook&) const = default;
};
KeyboardCheckLook keyboardCheckLook(KeyboardCheck check);

// The "Found" / "Missing" label of a location: title, symbol and colour.
KeyboardCheckLook keyboardLocationStatus(bool found);
QString keyboardLocationStatusTitle(bool found);
// The details toggle's title.
QString keyboardDetailsToggleTitle(bool expanded);
