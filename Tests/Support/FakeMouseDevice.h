#pragma once

#include "HaldenCore/Sections/MouseDevice.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <optional>

// A mouse driver in memory: records what it is asked, answers from its profiles, fails when told to, and can hold
// every call until the test releases it. Any thread.
class FakeMouseDevice : public MouseDevice {
public:
    explicit FakeMouseDevice(QString id = QStringLiteral("redragon-m801"), QString name = QStringLiteral("Redragon M801"));

    QString id() const override { return m_id; }
    QString displayName() const override { return m_name; }
    MouseCapabilities capabilities() const override;
    Result<int, MouseDeviceError> currentProfile() override;
    Result<void, MouseDeviceError> selectProfile(int profile) override;
    Result<QList<MouseProfileSettings>, MouseDeviceError> readProfiles() override;
    Result<void, MouseDeviceError> apply(const MouseProfileSettings& settings, int toProfile) override;

    // Five profiles, eleven buttons (left, right, wheel click, ...), stages 400-3200, 1000 Hz, steady lighting.
    static MouseCapabilities standardCapabilities();
    static MouseProfileSettings standardProfile(int number);

    void setCapabilities(const MouseCapabilities& capabilities);
    void setProfiles(const QList<MouseProfileSettings>& profiles);
    void setActive(int profile);
    // The next calls of that kind fail with these errors, one each.
    void failSelections(QList<MouseDeviceError> errors);
    void failReads(QList<MouseDeviceError> errors);
    void failApplies(QList<MouseDeviceError> errors);

    // While held, every call waits until release() lets it through.
    void hold();
    void release(int calls = 1);
    void releaseAll();
    int waitingCalls() const;
    bool waitForWaiting(int calls, int timeoutMs = 5000) const;

    QList<int> selections() const;
    QList<std::pair<MouseProfileSettings, int>> applied() const;
    int calls() const;
    bool waitForSelections(int count, int timeoutMs = 5000) const;

private:
    void gate();
    // `condition` is checked with the lock held.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs) const;
    template <class T> std::optional<MouseDeviceError> takeFailure(std::deque<T>& queue);

    const QString m_id;
    const QString m_name;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    MouseCapabilities m_capabilities;
    QList<MouseProfileSettings> m_profiles;
    int m_active = 1;
    std::deque<MouseDeviceError> m_selectFailures, m_readFailures, m_applyFailures;
    bool m_held = false;
    int m_passes = 0;
    int m_waiting = 0;
    int m_calls = 0;
    QList<int> m_selections;
    QList<std::pair<MouseProfileSettings, int>> m_applied;
};
