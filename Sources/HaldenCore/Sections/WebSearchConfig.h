#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One web site of the palette: a search site when its template holds "{query}", else a bookmark.
struct WebSearchSite {
    QString id;
    QString trigger;     // first word that selects the site in web mode
    QString displayName;
    QString urlTemplate; // "{query}" marks where the query goes
    QString iconName;    // fallback system symbol
    std::optional<QString> iconImagePath;
    std::optional<QByteArray> logoData; // encoded image
    std::optional<QString> alias;
    std::optional<quint16> keyCode;        // none: no global shortcut
    std::optional<ModifierSet> modifiers;  // none: Control, Option and Command

    static const QString queryPlaceholder; // "{query}"

    bool isSearchSite() const { return urlTemplate.contains(queryPlaceholder); }
    // The template with the percent-encoded query filled in (a bookmark ignores it); none when it is no URL.
    std::optional<QUrl> url(const QString& query) const;
    // `modifiers` or the default, with both sides of every modifier kind present.
    ModifierSet effectiveModifiers() const;
    // Such as "Ctrl+Alt+Super+A"; none without a key code or for a key without a name.
    std::optional<QString> shortcutHint() const;

    // Letters, marks and digits of every script stay; everything else becomes %XX per UTF-8 byte.
    // None for text that is not valid UTF-16.
    static std::optional<QString> percentEncodedQuery(const QString& query);

    static WebSearchSite fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const WebSearchSite&) const = default;
};

template <class Self, class F> void WebSearchSite::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"trigger"_s), self.trigger);
    f(Json::required(u"displayName"_s), self.displayName);
    f(Json::required(u"urlTemplate"_s), self.urlTemplate);
    f(Json::required(u"iconName"_s), self.iconName);
    f(u"iconImagePath"_s, self.iconImagePath);
    f(u"logoData"_s, self.logoData);
    f(u"alias"_s, self.alias);
    f(u"keyCode"_s, self.keyCode);
    f(u"modifiers"_s, self.modifiers);
}

// The "webSearch" section: the user's sites in order. "sites" is required.
struct WebSearchConfig {
    QList<WebSearchSite> sites = defaultSites();

    // The eight built-in search sites; their ids are made once per run.
    static QList<WebSearchSite> defaultSites();

    static WebSearchConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const WebSearchConfig&) const = default;
};

template <class Self, class F> void WebSearchConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"sites"_s), self.sites);
}
