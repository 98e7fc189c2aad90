#pragma once

#include "Platform/CalendarStore.h"

#include <memory>

// The desktop's calendars in Evolution Data Server (GNOME Calendar, Evolution, online accounts). All GLib work runs
// on one thread of the store's own, with its own main context and loop, one fetch at a time; Qt's event loop never
// runs any of it. A registry that does not answer within the time-out means no calendar access for that fetch.
class EdsCalendarStore : public CalendarStore {
public:
    explicit EdsCalendarStore(int timeoutSeconds = 10);
    ~EdsCalendarStore() override;

    void fetch(const QDateTime& from, const QDateTime& to, Done done) override;
    void setChangeHandler(std::function<void()> changed) override;

    struct State;

private:
    std::unique_ptr<State> m_state;
};
