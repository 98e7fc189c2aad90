#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/AppLauncherConfig.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One file-type filter of the palette's file search; every key is required.
struct CustomFileTypeFilter {
    QString id;
    QString alias;       // lower-case letters and digits
    QString displayName;
    QStringList extensions; // lower case, without the dot
    QString iconName;

    // The one normalisation rule for aliases: lower case, letters and numbers only.
    static QString deriveAlias(const QString& text);

    static CustomFileTypeFilter fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const CustomFileTypeFilter&) const = default;
};

// The "finder" section; every key is required.
struct FinderConfig {
    static QList<CustomFileTypeFilter> defaultFileTypeFilters();
    static QList<AppLauncherBinding> defaultFolderShortcuts();

    QList<CustomFileTypeFilter> fileTypeFilters = defaultFileTypeFilters();
    QStringList excludedFolders;
    QList<AppLauncherBinding> folderShortcuts = defaultFolderShortcuts();
    QString terminalBundleId; // empty: none configured
    QString editorBundleId;   // empty: none configured
    QMap<QString, qint64> folderDepths; // keyed by the folder shortcut's path exactly as stored

    static FinderConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const FinderConfig&) const = default;
};
