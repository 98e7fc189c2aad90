/*
 * Builds the JSON replies of a fake voice engine and the fixture that runs an OndelEngineStore
 * against them. A test passes objects from EngineReplies to scriptEngine, which files them under
 * their command names, then calls refresh, which waits until the store calls back. The store
 * reaches the fake through the client and asks the fixture's running flag whether the engine is
 * up, so a test can flip that flag between operations.
 */
#pragma once

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "VoiceTranscription/Ondel/OndelClient.h"

#include "Support/FakeOndelEngine.h"
#include "Support/TestFolders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Engine replies for the fake engine, in the shapes of the control protocol.
namespace EngineReplies {

inline QJsonObject setting(const QString& key, const QJsonValue& value, const QString& kind = QStringLiteral("value"),
                           const QStringList& choices = {}, bool writable = true, const QString& about = {}) {
    QJsonObject o{{"key", key}, {"kind", kind}, {"value", value}, {"writable", writable}, {"about", about}};
    // The choices key is left out for an empty list, so the reply describes a setting that has no
    // choices rather than one with nothing to pick.
    if (!choices.isEmpty()) o.insert("choices", QJsonArray::fromStringList(choices));
    return o;
}

inline QJsonObject settings(const QList<QJsonObject>& list) {
    QJsonArray a;
    for (const QJsonObject& s : list) a.append(s);
    return {{"status", "settings"}, {"settings", a}};
}

inline QJsonObject model(const QString& id, const QString& name, bool installed, bool selected, const QStringList& languages = {},
                         const QString& size = {}) {
    QJsonObject o{{"id", id}, {"name", name}, {"installed", installed}, {"selected", selected},
                  {"languages", QJsonArray::fromStringList(languages)}};
    if (!size.isEmpty()) o.insert("size", size);
    return o;
}

inline QJsonObject models(const QList<QJsonObject>& list) {
    QJsonArray a;
    for (const QJsonObject& m : list) a.append(m);
    return {{"status", "models"}, {"models", a}};
}

inline QJsonObject vocabulary(const QList<std::pair<QString, QStringList>>& terms) {
    QJsonArray a;
    for (const auto& [term, forms] : terms) a.append(QJsonObject{{"term", term}, {"sounds_like", QJsonArray::fromStringList(forms)}});
    return {{"status", "vocabulary"}, {"entries", a}};
}

// A status whose model is `id`, preparing with `bytes` when `preparing`; microphone "ready" or not.
inline QJsonObject status(const QString& modelId = {}, bool preparing = false, qint64 bytes = 0, const QString& microphone = "ready") {
    QJsonObject o{{"status", "status"}, {"app_version", "1.4"},
                  {"permissions", QJsonObject{{"ready", true}, {"microphone", microphone}}}};
    if (!modelId.isEmpty()) {
        // A model being prepared is not yet installed: status("large", true, 500) gives installed
        // false, downloaded_bytes 500 and preparing "downloading". With preparing false the byte
        // count is still sent, but the preparing key is absent.
        QJsonObject m{{"id", modelId}, {"name", modelId}, {"installed", !preparing}, {"downloaded_bytes", bytes}};
        if (preparing) m.insert("preparing", "downloading");
        o.insert("model", m);
    }
    return o;
}

inline QJsonObject choices(const QString& language = "en") {
    return {{"status", "model-choices"}, {"language", language}, {"language_name", "English"}, {"choices", QJsonArray()}, {"more", 0}};
}

} // namespace EngineReplies

// A store on the fake engine, with the supervisor's running state as a flag.
struct StoreFixture : ::testing::Test {
    // Order matters: the client is built from the fake's discovery file and the store is given a
    // pointer to the client, so each is declared after what it needs and destroyed before it.
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    bool running = true;
    std::unique_ptr<OndelEngineStore> store =
        std::make_unique<OndelEngineStore>(OndelEngineStore::Source{&client, [this] { return running; }});

    // Runs one store operation and waits until it calls back.
    void await(const std::function<void(OndelEngineStore::Done)>& operation, int timeoutMs = 10000) {
        bool done = false;
        operation([&] { done = true; });
        // A failed ASSERT returns from await alone. The calling test goes on, so its later checks
        // may fail too.
        ASSERT_TRUE(waitUntil([&] { return done; }, timeoutMs)) << "the operation did not finish";
    }
    void refresh() {
        await([&](OndelEngineStore::Done d) { store->refresh(d); });
    }
    // Settings, models, vocabulary, status and choices that the fake answers.
    void scriptEngine(const QList<QJsonObject>& settings, const QList<QJsonObject>& models = {},
                      const QList<std::pair<QString, QStringList>>& vocabulary = {}, const QJsonObject& status = EngineReplies::status()) {
        fake.answer("settings-get", EngineReplies::settings(settings));
        fake.answer("model-list", EngineReplies::models(models));
        fake.answer("vocabulary-list", EngineReplies::vocabulary(vocabulary));
        fake.answer("status", status);
        fake.answer("model-choices", EngineReplies::choices());
    }
};

// Makes `locale` the default for the scope, then restores the one before.
struct DefaultLocale {
    // A default-constructed QLocale is a copy of the current default, and members are initialised
    // before the constructor body runs, so this holds the old locale by the time setDefault
    // replaces it.
    QLocale saved;
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
};

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
// namespace beside QString for a failed comparison to show readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const std::optional<QString>& text, std::ostream* os) {
    // An absent value prints as a bare none, while the text none prints in quotes, so a failure
    // message tells the two apart.
    if (text) PrintTo(*text, os);
    else *os << "none";
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << '}';
}
