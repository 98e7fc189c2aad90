// One engine settings store reload and the redraw of the engine settings and vocabulary tabs after it, with 200
// settings, 50 models and 500 terms from the fake engine on loopback: the main thread's processor time (the
// requests themselves travel on Qt's network thread), and the wall time for comparison. Each round changes one
// term and one setting (and changes back the last round's), as a user's change does, so both tabs follow.
//   QT_QPA_PLATFORM=offscreen build/bench/Halden/VoiceSettingsTiming
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelSettingsTab.h"
#include "Halden/Settings/Voice/OndelVocabularyTab.h"

#include "Support/FakeOndelEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QJsonObject settingsReply(int round) {
    QJsonArray settings;
    const char* groups[] = {"", "labs.", "meetings.", "capture.", "experimental.", "audio.", "history.", "ui."};
    for (int i = 0; i < 200; ++i) {
        const QString key = QString::fromLatin1(groups[i % 8]) + QStringLiteral("setting_%1").arg(i, 3, 10, QLatin1Char('0'));
        QJsonObject s{{"key", key}, {"kind", "value"}, {"writable", i % 10 != 0},
                      {"about", QStringLiteral("What setting %1 does. More words follow here (Linux and macOS).").arg(i)}};
        switch (i % 5) {
        // One switch turns on each round and the last round's turns off again (ALL=1: all 40 switch every round).
        case 0: s.insert("value", qEnvironmentVariableIsSet("ALL") ? (i + round) % 2 == 0 : i / 5 == round % 40); break;
        case 1: s.insert("value", i * 10.5); break;
        case 2: s.insert("value", "fast"); s.insert("choices", QJsonArray{"slow", "fast", "fastest"}); break;
        case 3: s.insert("value", QStringLiteral("text %1").arg(i)); break;
        case 4: s.insert("key", key + "_volume"); s.insert("value", 0.5); break;
        }
        settings.append(s);
    }
    return {{"status", "settings"}, {"settings", settings}};
}

QJsonObject modelsReply() {
    QJsonArray models;
    for (int i = 0; i < 50; ++i)
        models.append(QJsonObject{{"id", QStringLiteral("model_%1").arg(i)}, {"name", QStringLiteral("Model %1").arg(i)},
                                  {"installed", i % 3 == 0}, {"selected", i == 0}, {"languages", QJsonArray{"en", "de", "fr"}},
                                  {"size", "1.6 GB"}});
    return {{"status", "models"}, {"models", models}};
}

QJsonObject vocabularyReply(int round) {
    QJsonArray entries;
    for (int i = 0; i < 500; ++i)
        entries.append(QJsonObject{{"term", QStringLiteral("Term %1%2").arg(i).arg(i == round % 500 ? "*" : "")},
                                   {"sounds_like", QJsonArray{QStringLiteral("term %1").arg(i), QStringLiteral("turm %1").arg(i)}}});
    return {{"status", "vocabulary"}, {"entries", entries}};
}

// A reply the peer sends as it is (a content type with a parameter is never compressed), as an engine would.
FakeOndelEngine::Reply plain(const QJsonObject& body) {
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json; charset=utf-8"};
}

// EVENTS=1: the processor time of each kind of event the main thread handled, outermost dispatches only.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!m_report || m_depth > 0) return QApplication::notify(receiver, event);
        ++m_depth;
        const double start = threadMs();
        const QString key = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') + QString::number(int(event->type()));
        const bool result = QApplication::notify(receiver, event);
        m_times[key] += threadMs() - start;
        --m_depth;
        return result;
    }
    void report() {
        QList<std::pair<double, QString>> sorted;
        for (auto it = m_times.cbegin(); it != m_times.cend(); ++it) sorted.append({it.value(), it.key()});
        std::sort(sorted.rbegin(), sorted.rend());
        for (qsizetype i = 0; i < std::min<qsizetype>(12, sorted.size()); ++i)
            std::printf("    %8.1f ms  %s\n", sorted[i].first, qPrintable(sorted[i].second));
        m_times.clear();
    }
    bool m_report = qEnvironmentVariableIsSet("EVENTS");

private:
    int m_depth = 0;
    QMap<QString, double> m_times;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The store's reload while `shown` is on screen (or nothing), the other tab built but hidden, as the settings window
// shows one of them at a time.
void measure(TimedApplication& app, FakeOndelEngine& fake, const char* label, bool settingsShown, bool vocabularyShown, bool tabs) {
    OndelClient client(fake.discoveryFile());
    OndelEngineStore store({&client, [] { return true; }});
    QScrollArea window;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    OndelSettingsTabView* settingsTab = tabs ? new OndelSettingsTabView(store) : nullptr;
    OndelVocabularyTabView* vocabularyTab = tabs ? new OndelVocabularyTabView(store) : nullptr;
    if (tabs) {
        column->addWidget(settingsTab);
        column->addWidget(vocabularyTab);
        settingsTab->setVisible(settingsShown);
        vocabularyTab->setVisible(vocabularyShown);
    }
    window.setWidget(content);
    window.setWidgetResizable(true);
    window.resize(760, 900);
    window.show();

    std::vector<double> cpu;
    std::vector<double> wall;
    const int warmUp = 3;
    const int rounds = 40;
    for (int round = 0; round < warmUp + rounds; ++round) {
        fake.script("settings-get", {plain(settingsReply(round))});
        fake.script("vocabulary-list", {plain(vocabularyReply(round))});
        const double startCpu = threadMs();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        store.refresh([&] { loop.quit(); });
        loop.exec();
        // The tabs follow on the next turn of the event loop; then the layout and one frame.
        if (tabs) {
            settingsTab->sync();
            vocabularyTab->sync();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.processEvents();
        window.viewport()->repaint();
        if (round >= warmUp) {
            cpu.push_back(threadMs() - startCpu);
            wall.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("%s\n", label);
    std::printf("  main-thread processor time: median %.2f ms, p95 %.2f ms (limit 16 ms)\n", percentile(cpu, 0.5), percentile(cpu, 0.95));
    std::printf("  wall time incl. loopback requests: median %.2f ms, p95 %.2f ms\n", percentile(wall, 0.5), percentile(wall, 0.95));
    if (app.m_report) app.report();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    FakeOndelEngine fake;
    fake.script("model-list", {plain(modelsReply())});
    fake.answer("status", QJsonObject{{"status", "status"}, {"app_version", "1"}});
    fake.answer("model-choices", QJsonObject{{"status", "model-choices"}, {"language", "en"}, {"language_name", "English"},
                                             {"choices", QJsonArray()}, {"more", 0}});
    std::printf("store reload and redraw, 200 settings, 50 models, 500 terms, 40 rounds each\n");
    // ONLY=<n>: one of the four (for a profile).
    const int only = qEnvironmentVariableIntValue("ONLY");
    if (!only || only == 1) measure(app, fake, "the store alone", false, false, false);
    if (!only || only == 2) measure(app, fake, "Engine Settings on screen (vocabulary tab hidden)", true, false, true);
    if (!only || only == 3) measure(app, fake, "Vocabulary tab on screen (settings hidden)", false, true, true);
    if (!only || only == 4) measure(app, fake, "both in one column (more than a settings window shows)", true, true, true);
    return 0;
}
