#pragma once

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QString>

#include <functional>

class QWidget;
class QNSettingsRow;
struct KeyboardStatusRow;

// Small pieces the keyboard screens draw alike.
// "green", "orange", "red", "muted"; none for the default colour.
std::optional<QNColorToken> keyboardColor(const QString& name);
QNColorToken keyboardCheckColor(KeyboardCheck check);
QNSettingsRow* keyboardStatusRow(const KeyboardStatusRow& row, QWidget* trailing = nullptr);
// "Click a key to change what it does." over the legend of the keycap marks.
QWidget* keyboardHint();
// The divider and "Show Details" / "Hide Details" row at the foot of a status card.
QWidget* keyboardDetailsToggle(bool expanded, std::function<void()> toggle);
// Opens an address, a file or a folder with the desktop's opener; an unusable text does nothing.
void keyboardOpen(const QString& urlOrPath);
