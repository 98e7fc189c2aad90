#pragma once

#include <QSet>
#include <QString>

#include <optional>

// Where kanata's layout file and Espanso's configuration folder are, for a home folder. Computed on demand.
struct KeyboardConfigLocations {
    QString kanataFile;       // need not exist
    QString espansoDirectory; // need not exist

    QString espansoSettingsFile() const { return espansoDirectory + QStringLiteral("/config/default.yml"); }
    QString espansoMatchesFile() const { return espansoDirectory + QStringLiteral("/match/base.yml"); }
    bool hasKanataConfig() const;
    bool hasEspansoSettings() const;
    bool hasEspansoMatches() const;

    static KeyboardConfigLocations detect(const QString& homeDirectory);
};

// The physical keyboards seen so far, so that only a keyboard not met before counts as newly connected.
struct KeyboardConnectionHistory {
    QSet<QString> seen; // "<vendor>:<product>:<name>"

    // True when the keyboard was not seen before and is now remembered. Nameless devices and the virtual
    // keyboard of the Karabiner driver are never remembered.
    bool insert(qint64 vendorID, qint64 productID, const std::optional<QString>& productName);
};
