#pragma once

#include "RazidodOruzuvudi/BreakOverlayPresenter.h"
#include "RazidodOruzuvudi/CalendarSource.h"
#include "RazidodOruzuvudi/PresenceSource.h"

// In-memory stand-ins for the routine module's presence monitor, calendar, break overlay and phrase prompt.
class FakePresence final : public PresenceSource {
public:
    // Repeated starts are counted even while already running, so a test can spot a needless
    // restart.
    void start() override { running = true; ++starts; }
    void stop() override { running = false; }
    void setInterval(double seconds) override { interval = seconds; }
    bool running = false;
    int starts = 0;
    double interval = 5;
};

class FakeCalendar final : public CalendarSource {
public:
    CalendarAccess access() const override { return accessState; }
    QList<RoutineCalendar> calendars() const override { return list; }
    QList<DateInterval> busyIntervals() const override { return busy; }
    // The exclusion is only stored; calendars() and busyIntervals() are not filtered by it.
    void setExcluded(const QSet<QString>& ids) override { excluded = ids; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void requestAccess() override { ++accessRequests; }
    void setCalendars(const QList<RoutineCalendar>& calendars) {
        // The list changes before the signal, so a directly connected slot already reads the new
        // one. Assigning the field itself emits nothing.
        list = calendars;
        Q_EMIT calendarsChanged();
    }
    void setAccess(CalendarAccess access) {
        // As with the calendars, the new state is in place before listeners hear of it.
        accessState = access;
        Q_EMIT accessChanged();
    }
    CalendarAccess accessState = CalendarAccess::granted;
    QList<RoutineCalendar> list;
    int accessRequests = 0;
    QList<DateInterval> busy;
    QSet<QString> excluded;
    bool running = false;
};

class FakeOverlay final : public BreakOverlayPresenter {
public:
    // The same model is returned on each call, so the test sees what the module wrote to it, shown
    // or not.
    BreakOverlayModel& model() override { return m; }
    void show() override { shown = true; ++shows; }
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    BreakOverlayModel m;
    bool shown = false;
    int shows = 0;
};

class FakePrompt final : public PhrasePrompt {
public:
    void present(const QString& t, const QString& p, const QString& a, std::function<void()> confirm) override {
        title = t;
        phrase = p;
        action = a;
        // Nothing is confirmed here and the phrase is not checked; the test calls onConfirm to
        // play the user's consent. A second present() replaces all four values.
        onConfirm = std::move(confirm);
    }
    QString title, phrase, action;
    std::function<void()> onConfirm;
};

