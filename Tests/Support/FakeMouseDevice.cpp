/*
 * Plays a mouse driver whose calls a test can hold, fail and observe from another thread. Each
 * device operation first passes gate(), then takes the lock, uses up a queued failure if there is
 * one, and otherwise works on the stored profiles. Selections and applies are logged before they
 * can fail. One mutex guards the changing state, and m_changed wakes both held calls and waiting
 * tests. capabilities() bypasses the gate, so it answers even while calls are held.
 */
#include "Support/FakeMouseDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

FakeMouseDevice::FakeMouseDevice(QString id, QString name) : m_id(std::move(id)), m_name(std::move(name)) {
    m_capabilities = standardCapabilities();
    for (int n = 1; n <= 5; ++n) m_profiles.append(standardProfile(n));
}

MouseCapabilities FakeMouseDevice::standardCapabilities() {
    using K = MouseButtonAction::Kind;
    MouseCapabilities c;
    c.profileCount = 5;
    c.buttonNames = {QStringLiteral("Left Button"), QStringLiteral("Right Button"), QStringLiteral("Wheel Click")};
    // Three fixed names, Button 4 to 9 and two wheel directions make eleven, in line with the
    // eleven actions of standardProfile().
    for (int n = 4; n <= 9; ++n) c.buttonNames.append(QStringLiteral("Button %1").arg(n));
    c.buttonNames << QStringLiteral("Wheel Up") << QStringLiteral("Wheel Down");
    c.dpiStageCount = 5;
    c.dpiValues = {400, 800, 1600, 3200};
    c.pollingRates = {125, 250, 500, 1000};
    c.lightingEffects = {MouseLightingEffect::off, MouseLightingEffect::steady, MouseLightingEffect::breathing,
                         MouseLightingEffect::flashing, MouseLightingEffect::wave, MouseLightingEffect::rainbow};
    for (K k : {K::leftClick, K::rightClick, K::middleClick, K::back, K::forward, K::dpiUp, K::dpiDown, K::dpiCycle,
                K::profileCycle, K::scrollUp, K::scrollDown, K::disabled})
        c.buttonActions.append(MouseButtonAction(k));
    return c;
}

MouseProfileSettings FakeMouseDevice::standardProfile(int number) {
    using K = MouseButtonAction::Kind;
    MouseProfileSettings p;
    p.dpiStages = {{true, 400, 400}, {true, 800, 800}, {true, 1600, 1600}, {true, 3200, 3200}, {false, 3200, 3200}};
    p.activeDPIStage = 1;
    p.pollingRate = 1000;
    // Gives 40, 80, 120, 160 and 200 for profiles 1 to 5, so they can be told apart; from 7 on the
    // value would wrap.
    p.lighting = {MouseLightingEffect::steady, quint8(40 * number), 0x20, 0xF0};
    for (K k : {K::leftClick, K::rightClick, K::middleClick, K::back, K::forward, K::dpiUp, K::dpiDown, K::dpiCycle,
                K::profileCycle, K::scrollUp, K::scrollDown})
        p.buttons.append(MouseButtonAction(k));
    return p;
}

MouseCapabilities FakeMouseDevice::capabilities() const {
    QMutexLocker lock(&m_mutex);
    return m_capabilities;
}

// Returns with the mutex released, so callers lock again and calls let through together may finish
// in either order.
void FakeMouseDevice::gate() {
    QMutexLocker lock(&m_mutex);
    ++m_calls;
    // Counted even when nothing is held, but the lock is given up only inside wait(), so others
    // see just the calls that really wait.
    ++m_waiting;
    m_changed.wakeAll();
    while (m_held && m_passes == 0) m_changed.wait(&m_mutex);
    // A pass is used up only while holding; a call freed by releaseAll() takes none.
    if (m_held) --m_passes;
    --m_waiting;
    m_changed.wakeAll();
}

// Takes the oldest queued error; the caller holds the lock.
template <class T> std::optional<MouseDeviceError> FakeMouseDevice::takeFailure(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    const MouseDeviceError e = queue.front();
    queue.pop_front();
    return e;
}

Result<int, MouseDeviceError> FakeMouseDevice::currentProfile() {
    gate();
    QMutexLocker lock(&m_mutex);
    // currentProfile() and readProfiles() share this queue, so whichever comes first gets the next
    // error.
    if (auto e = takeFailure(m_readFailures)) return failure(*e);
    return m_active;
}

Result<void, MouseDeviceError> FakeMouseDevice::selectProfile(int profile) {
    gate();
    QMutexLocker lock(&m_mutex);
    m_selections.append(profile);
    m_changed.wakeAll();
    // A queued error wins over the range check and leaves the active profile unchanged.
    if (auto e = takeFailure(m_selectFailures)) return failure(*e);
    if (profile < 1 || profile > m_capabilities.profileCount) return failure(MouseDeviceError::invalidProfile(profile));
    m_active = profile;
    return {};
}

Result<QList<MouseProfileSettings>, MouseDeviceError> FakeMouseDevice::readProfiles() {
    gate();
    QMutexLocker lock(&m_mutex);
    if (auto e = takeFailure(m_readFailures)) return failure(*e);
    return m_profiles;
}

Result<void, MouseDeviceError> FakeMouseDevice::apply(const MouseProfileSettings& settings, int toProfile) {
    gate();
    QMutexLocker lock(&m_mutex);
    m_applied.append({settings, toProfile});
    m_changed.wakeAll();
    if (auto e = takeFailure(m_applyFailures)) return failure(*e);
    // Bounded by the stored profiles, whereas selectProfile() goes by the capabilities' count.
    // Numbers start at 1, so profile 1 is at index 0.
    if (toProfile < 1 || toProfile > m_profiles.size()) return failure(MouseDeviceError::invalidProfile(toProfile));
    m_profiles[toProfile - 1] = settings;
    return {};
}

void FakeMouseDevice::setCapabilities(const MouseCapabilities& capabilities) {
    QMutexLocker lock(&m_mutex);
    m_capabilities = capabilities;
}

void FakeMouseDevice::setProfiles(const QList<MouseProfileSettings>& profiles) {
    QMutexLocker lock(&m_mutex);
    m_profiles = profiles;
}

void FakeMouseDevice::setActive(int profile) {
    QMutexLocker lock(&m_mutex);
    m_active = profile;
}

void FakeMouseDevice::failSelections(QList<MouseDeviceError> errors) {
    QMutexLocker lock(&m_mutex);
    for (const auto& e : errors) m_selectFailures.push_back(e);
}

void FakeMouseDevice::failReads(QList<MouseDeviceError> errors) {
    QMutexLocker lock(&m_mutex);
    for (const auto& e : errors) m_readFailures.push_back(e);
}

void FakeMouseDevice::failApplies(QList<MouseDeviceError> errors) {
    QMutexLocker lock(&m_mutex);
    for (const auto& e : errors) m_applyFailures.push_back(e);
}

void FakeMouseDevice::hold() {
    QMutexLocker lock(&m_mutex);
    m_held = true;
    // Drops passes left from an earlier release().
    m_passes = 0;
}

void FakeMouseDevice::release(int calls) {
    QMutexLocker lock(&m_mutex);
    // Passes add up and may be given ahead: after release(2), the next two held calls go through
    // without waiting.
    m_passes += calls;
    m_changed.wakeAll();
}

void FakeMouseDevice::releaseAll() {
    QMutexLocker lock(&m_mutex);
    m_held = false;
    m_changed.wakeAll();
}

int FakeMouseDevice::waitingCalls() const {
    QMutexLocker lock(&m_mutex);
    return m_waiting;
}

// `condition` must read members directly; a getter that locks would deadlock on the non-recursive
// mutex.
bool FakeMouseDevice::waitFor(const std::function<bool()>& condition, int timeoutMs) const {
    // The main thread keeps handling events meanwhile: timers and queued results may be what is waited for.
    const bool onMain = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (!condition()) {
        // Checked after the condition, so one that already holds succeeds even with a timeout of
        // 0.
        if (deadline.hasExpired()) return false;
        if (onMain) {
            // Event handlers may call into this object, which would deadlock if the lock were
            // still held.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            lock.relock();
        }
        // Waits in short slices so that the deadline is noticed and the main thread returns to its
        // events. A wake-up sent while events ran unlocked is missed, and the 5 ms slice limits
        // that delay.
        m_changed.wait(&m_mutex, QDeadlineTimer(onMain ? 5 : 50));
    }
    return true;
}

bool FakeMouseDevice::waitForWaiting(int calls, int timeoutMs) const {
    return waitFor([&] { return m_waiting >= calls; }, timeoutMs);
}

QList<int> FakeMouseDevice::selections() const {
    QMutexLocker lock(&m_mutex);
    return m_selections;
}

QList<std::pair<MouseProfileSettings, int>> FakeMouseDevice::applied() const {
    QMutexLocker lock(&m_mutex);
    return m_applied;
}

int FakeMouseDevice::calls() const {
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

bool FakeMouseDevice::waitForSelections(int count, int timeoutMs) const {
    // Counts attempts, including those that failed or named an invalid profile, since the last
    // construction of this object.
    return waitFor([&] { return m_selections.size() >= count; }, timeoutMs);
}
