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
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const CustomFileTypeFilter&) const = default;
};

template <class Self, class F> void CustomFileTypeFilter::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"alias"_s), self.alias);
    f(Json::required(u"displayName"_s), self.displayName);
    f(Json::required(u"extensions"_s), self.extensions);
    f(Json::required(u"iconName"_s), self.iconName);
}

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
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const FinderConfig&) const = default;
};

template <class Self, class F> void FinderConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"fileTypeFilters"_s), self.fileTypeFilters);
    f(Json::required(u"excludedFolders"_s), self.excludedFolders);
    f(Json::required(u"folderShortcuts"_s), self.folderShortcuts);
    f(Json::required(u"terminalBundleId"_s), self.terminalBundleId);
    f(Json::required(u"editorBundleId"_s), self.editorBundleId);
    f(Json::required(u"folderDepths"_s), self.folderDepths);
}
