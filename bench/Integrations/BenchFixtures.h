/*
 * Builds JSON bodies in memory for benchmarks, so that decoding can be measured without a network.
 * Each function derives the fields of an element from its index alone, so the same count gives the
 * same bytes on every run.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// `count` repositories as GitHub lists them.
inline QByteArray benchRepos(int count) {
    QJsonArray array;
    // The remainders mix the cases a decoder meets: owners repeat after seven, every third
    // repository is private, and even indexes carry a null language. Index 6 gives
    // owner6/repository-6, private, with a null language and 6 stars.
    for (int i = 0; i < count; ++i)
        array.append(QJsonObject{{"id", 1000000 + i}, {"full_name", QStringLiteral("owner%1/repository-%2").arg(i % 7).arg(i)},
                                 {"description", QStringLiteral("Description of repository %1").arg(i)},
                                 {"html_url", QStringLiteral("https://github.com/owner%1/repository-%2").arg(i % 7).arg(i)},
                                 {"private", i % 3 == 0}, {"language", i % 2 ? QJsonValue("C++") : QJsonValue()},
                                 {"stargazers_count", i % 11}, {"fork", i % 5 == 0}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// `count` entity states over several domains, a sixth of them light groups.
inline QByteArray benchStates(int count) {
    static const char* domains[] = {"light", "switch", "sensor", "input_select", "scene", "binary_sensor"};
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        // Six domains and two states share the index, so a domain keeps one state: lights sit at
        // 0, 6, 12 and are always "off", switches at 1, 7, 13 and are always "on".
        const QString domain = QString::fromLatin1(domains[i % 6]);
        QJsonObject attributes{{"friendly_name", QStringLiteral("Entity %1").arg(i)}};
        if (domain == QLatin1String("light")) attributes.insert("entity_id", QJsonArray{"light.a", "light.b"});
        if (domain == QLatin1String("input_select")) attributes.insert("options", QJsonArray{"home", "away", "night"});
        array.append(QJsonObject{{"entity_id", domain + QStringLiteral(".entity_%1").arg(i)}, {"state", i % 2 ? "on" : "off"},
                                 {"attributes", attributes}, {"last_changed", "2026-01-01T00:00:00+00:00"}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
