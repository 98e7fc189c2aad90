#pragma once

#include "Platform/CalendarStore.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>

// The calendar store of the QuorlinEds module, loaded on the first fetch. Without the module every fetch answers
// at once, on the caller's thread, that no calendar can be reached.
class LoadedCalendarStore : public CalendarStore {
public:
    static QStringList defaultModulePaths();

    explicit LoadedCalendarStore(QStringList modulePaths = defaultModulePaths());
    ~LoadedCalendarStore() override;

    void fetch(const QDateTime& from, const QDateTime& to, Done done) override;
    void setChangeHandler(std::function<void()> changed) override;

private:
    const QStringList m_paths;
    std::mutex m_mutex;
    bool m_tried = false;
    std::function<void()> m_changed; // handed to the store when it is made
    QLibrary m_library;
    std::unique_ptr<CalendarStore> m_store;
};
