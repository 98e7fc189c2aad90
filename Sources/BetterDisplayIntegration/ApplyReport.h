#pragma once

#include "BetterDisplayIntegration/BetterDisplayClient.h"

#include <QString>

// What a person is told after a profile was applied: that it was, or which settings were set and which could
// not be, with the reason ("Evening: set color temperature and Dark Mode; couldn't set brightness (no DDC/CI
// monitor or backlight) or Night Light (this desktop has no Night Light)").
namespace ApplyReport {

struct Message {
    bool success = false;
    QString text;
    bool operator==(const Message&) const = default;
};

// `applied` is the text for a profile that applied whole ("Evening applied").
Message of(const QString& profileName, const BetterDisplayClient::ApplyOutcome& outcome, const QString& applied);

// A setting as it reads inside a sentence: "brightness", "color temperature", "Night Light".
QString settingPhrase(const QString& key);

} // namespace ApplyReport
