/*
 * Builds a RoutineModule whose surroundings a test controls. make() creates fresh fakes, hands
 * them over with the rig's clock and folder, configures the module and usually activates it. After
 * that sample() and run() move the clock and push presence samples in, while questions to Home
 * Assistant pile up until the test answers them. store() and changes to homeAssistant belong
 * before make(), which passes them on.
 */
#pragma once

#include "HaldenCore/HUD/HaldenHUD.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "RazidodOruzuvudi/RoutineTime.h"
#include "Support/FakeRoutineParts.h"
#include "Support/RecordingHUDPresenter.h"

#include <QTemporaryDir>

#include <memory>

// A routine module on a real store in a temporary folder, fake presence, calendar, overlay, prompt and Home
// Assistant, a clock of its own in Berlin and a recorded heads-up display.
struct ModuleRig {
    QTemporaryDir dir;
    QTimeZone zone{"Europe/Berlin"};
    QDateTime now{QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Berlin")};
    HaldenHUD hud;
    RecordingHUDPresenter hudRecorder{hud};
    // These three are borrowed: the module owns the fakes. They are null before make() and point
    // to new objects after each call of it. The calendar is shared instead and stays the same
    // across calls.
    FakePresence* presence = nullptr;
    FakeOverlay* overlay = nullptr;
    FakePrompt* prompt = nullptr;
    std::shared_ptr<FakeCalendar> calendar = std::make_shared<FakeCalendar>();
    HomeAssistantConfig homeAssistant;
    struct Question {
        QString entity, baseURL;
        std::function<void(std::optional<QString>)> answer;
    };
    // Each fetch is parked here with its callback; nothing is answered until the test calls answer
    // itself, so late or missing answers can be played out.
    QList<Question> questions;
    // Declared last and so destroyed first, while the display and the folder it was given still
    // exist.
    std::unique_ptr<RoutineModule> module;

    QString folder() const { return dir.filePath(QStringLiteral("routine")); }

    static RoutineConfig config(qint64 interval = 60, qint64 duration = 5, qint64 warning = 2) {
        RoutineConfig c;
        c.enabled = true;
        c.wakeTime = 0;
        c.bedTime = 0; // always awake unless a test says otherwise
        c.breakIntervalMinutes = interval;
        c.breakDurationMinutes = duration;
        c.warningMinutes = warning;
        return c;
    }

    // A state of `accumulated` seconds of work, last ticked now.
    void store(double accumulated) {
        RoutineState s;
        s.accumulated = accumulated;
        s.lastTick = now;
        RoutineStore writer(folder());
        writer.save(s);
        writer.flush();
    }

    RoutineModule& make(const RoutineConfig& c = config(), bool activate = true, int headsUpMs = 6000) {
        // The old module goes before its successor is built. The assignment further down would
        // otherwise construct the new one on the same folder while the old one was still alive.
        module.reset();
        RoutineModule::Services s;
        // The module reads the rig's own now through this, so setting now moves its time; the rig
        // must stay where it is in memory.
        s.now = [this] { return now; };
        s.zone = zone;
        auto p = std::make_unique<FakePresence>();
        presence = p.get();
        s.presence = std::move(p);
        s.calendar = calendar;
        auto o = std::make_unique<FakeOverlay>();
        overlay = o.get();
        s.overlay = std::move(o);
        auto q = std::make_unique<FakePrompt>();
        prompt = q.get();
        s.confirmation = std::move(q);
        s.hud = &hud;
        s.fetchState = [this](const QString& entity, const QString& base, QObject*,
                              std::function<void(std::optional<QString>)> done) {
            questions.append({entity, base, std::move(done)});
        };
        s.headsUpMs = headsUpMs;
        module = std::make_unique<RoutineModule>(folder(), std::move(s));
        module->applyHomeAssistant(homeAssistant);
        module->setEnabled(c.enabled);
        module->apply(c);
        if (activate) module->activate();
        return *module;
    }

    // Moves the clock on and delivers one sample.
    void sample(double after, const PresenceSignals& s = {}) {
        // The clock moves first, so the module sees the new time while it handles the sample.
        // Needs make() before it, as presence is null until then.
        now = RoutineTime::adding(now, after);
        presence->onSample(s);
    }
    void run(double seconds, double step, const PresenceSignals& s = {}) {
        // The tolerance saves the last sample from rounding: three steps of 0.1 add up to
        // 0.30000000000000004, which is more than 0.3. A rest shorter than a step is dropped, so
        // run(10, 3) samples three times and moves the clock by 9 s. The step must be above zero
        // or the loop does not end.
        for (double t = step; t <= seconds + 1e-9; t += step) sample(step, s);
    }
};
