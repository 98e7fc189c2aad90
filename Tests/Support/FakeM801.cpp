/*
 * Emulates the mouse's feature-report protocol over a byte array. A sent report reaches receive(),
 * which changes the memory, logs a commit or remembers a read request; a later get reaches
 * answer(), which builds the reply to that request. Copies of a FakeM801 and the connections made
 * from it share one State, and its mutex guards each access. Both report paths copy the latency
 * under the lock and sleep after releasing it, so a slow report does not block other threads.
 */
#include "Support/FakeM801.h"

#include <cerrno>
#include <thread>

namespace {

// Start of each profile's block. The first is 0xC0 bytes long and the next ones 0xB0 apart, so the
// addresses can't be computed from one stride.
constexpr std::array<quint16, 5> bases{0x0040, 0x0100, 0x01B0, 0x0260, 0x0310};
// The binding slot for each entry of `bindings`, in the same order; slots 9 to 21 are skipped, so
// wheel up, entry 9, goes to slot 22.
constexpr std::array<int, 11> buttons{0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23};
// Left, right, wheel click, back, forward, DPI up, DPI down, DPI cycle, profile cycle, wheel up, wheel down.
constexpr std::array<quint8, 11> bindings{0x81, 0x82, 0x83, 0x84, 0x85, 0x8A, 0x89, 0x30, 0x8D, 0x8B, 0x8C};
// Stages 400, 800, 1600, 3200 and 6400 DPI as (code, multiplier).
constexpr std::array<std::pair<quint8, quint8>, 5> stages{{{0x09, 0}, {0x12, 0}, {0x24, 0}, {0x48, 0}, {0x48, 1}}};

// Low byte first: 2C 00 gives 0x002C. The casts keep a byte of 0x80 or more from being
// sign-extended where char is signed.
quint16 le16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

} // namespace

struct FakeM801::State {
    mutable QMutex mutex;
    QByteArray memory = QByteArray(memorySize, '\0');
    // Kept after an answer, so repeated gets answer the same request again.
    std::optional<std::tuple<quint8, quint16, int>> pendingRead; // report id, address, length
    QByteArray lastAnswer;
    int staleAnswers = 0;
    bool ignoresSwitch = false;
    std::optional<int> goneAfter;
    bool gone = false;
    std::optional<quint16> guard;
    std::chrono::microseconds latency{0};
    int beginFailCode = 0;
    int beginFailTimes = 0;
    std::optional<int> openFailure;
    std::optional<quint64> number = 0x0003'0007;
    QList<QByteArray> reports;
    QList<int> commits;
    int calls = 0;
    int opens = 0;

    // Counts one report call; false once the mouse is unplugged.
    bool arrive() {
        ++calls;
        // With a count of 2, two calls pass and the third takes the counter to -1. Nothing resets
        // `gone`, so the mouse stays unplugged.
        if (goneAfter && --*goneAfter < 0) gone = true;
        return !gone;
    }
};

namespace {

// Forwards reports to its copy of the mouse. State is private to FakeM801, so open() and
// deviceNumber() go through functions that connection() fills in before handing the object out.
// Reports are accepted whether or not open() was called.
class Connection : public HidConnection {
public:
    explicit Connection(const FakeM801& mouse) : m_mouse(mouse) {}
    Result<void, HidError> open() override { return m_open(); }
    void close() override {}
    Result<void, HidError> sendFeatureReport(const QByteArray& report) override { return m_mouse.receive(report); }
    Result<int, HidError> getFeatureReport(QByteArray& buffer) override { return m_mouse.answer(buffer); }
    std::optional<quint64> deviceNumber() override { return m_number(); }

    std::function<Result<void, HidError>()> m_open;
    std::function<std::optional<quint64>()> m_number;

private:
    FakeM801 m_mouse; // a copy shares the mouse
};

} // namespace

FakeM801::FakeM801() : m_state(std::make_shared<State>()) {
    QByteArray& m = m_state->memory;
    for (int p = 0; p < 5; ++p) {
        for (int i = 0; i < 5; ++i) {
            // Six bytes per stage: the first profile's stages start at 0x44, 0x4A, 0x50 and so on.
            // The sixth byte stays 0.
            const int s = bases[p] + 2 + 2 + 6 * i;
            m[s] = 1;
            m[s + 1] = char(stages[i].first);
            m[s + 2] = char(stages[i].second);
            m[s + 3] = char(stages[i].first);
            m[s + 4] = char(stages[i].second);
        }
        // Four bytes per slot, of which only the first is set: in the first profile the left
        // button is at 0x82 and wheel up at 0x40 + 0x42 + 88 = 0xDA.
        for (int b = 0; b < 11; ++b) m[bases[p] + 0x42 + 4 * buttons[b]] = char(bindings[b]);
        const int light = 0x0449 + 8 * p;
        // The colour differs per profile, from 0x30 to 0xF0 here, so reading the wrong profile's
        // record shows.
        m[light] = char(0x30 * (p + 1));
        m[light + 1] = char(0x20);
        m[light + 2] = char(0xF0 - 0x10 * p);
        m[light + 3] = 0x01; // steady
        m[light + 5] = 0x02;
        m[light - 1] = char(0xA0 + p); // the bytes around each record
    }
    // The byte after the last record, where a sixth record's leading marker would be.
    m[0x0470] = char(0xA5);
    for (int p = 0; p < 5; ++p) m[0x0032 + 2 * p] = 0x01; // 1000 Hz
    m[0x0446] = 0x11;
    m[0x0447] = 0x22;
}

std::unique_ptr<HidConnection> FakeM801::connection() {
    auto c = std::make_unique<Connection>(*this);
    // Held weakly, but the connection's own copy of the mouse keeps the state alive, so lock()
    // succeeds while the connection exists.
    std::weak_ptr<State> state = m_state;
    c->m_open = [state]() -> Result<void, HidError> {
        auto s = state.lock();
        QMutexLocker lock(&s->mutex);
        // Failed attempts count as well, and an unplugged mouse takes precedence over a failure
        // set by failOpen().
        ++s->opens;
        if (s->gone) return failure(HidError{ENODEV, true, QStringLiteral("/dev/hidraw-fake")});
        if (s->openFailure) return failure(HidError{*s->openFailure, false, QStringLiteral("/dev/hidraw-fake")});
        return {};
    };
    c->m_number = [state] {
        auto s = state.lock();
        QMutexLocker lock(&s->mutex);
        return s->number;
    };
    return c;
}

Result<void, HidError> FakeM801::receive(const QByteArray& report) {
    std::chrono::microseconds latency;
    Result<void, HidError> result;
    {
        QMutexLocker lock(&m_state->mutex);
        State& s = *m_state;
        latency = s.latency;
        if (!s.arrive()) {
            // Too short to hold the header fields: counted as a call but not logged in `reports`.
            result = failure(HidError{ENODEV, true, {}});
        } else if (report.size() < 16) {
            result = failure(HidError{EINVAL, false, {}});
        } else {
            s.reports.append(report);
            const quint8 command = quint8(report[1]);
            if (command == 0xF5 && report[2] == 0 && s.beginFailTimes > 0) {
                // The report is already logged at this point, so reports() includes begin-session
                // attempts that failed.
                --s.beginFailTimes;
                result = failure(HidError{s.beginFailCode, false, {}});
            } else if (command == 0xF2) {
                // Only notes the request, replacing an earlier one; the memory is read when the
                // answer is fetched.
                s.pendingRead = std::make_tuple(quint8(report[0]), le16(report, 2), int(le16(report, 4)));
            } else if (command == 0xF3) {
                const quint16 address = le16(report, 2);
                const int count = le16(report, 4);
                // A write that would pass the end is dropped whole yet still succeeds: 8 bytes at
                // 0x047C would end at 0x0484, beyond 0x0480. The ignored switch is recognised by
                // its start address alone.
                if (!(s.ignoresSwitch && address == 0x002C) && address + count <= memorySize)
                    s.memory.replace(address, count, report.mid(8, count));
                // Also happens for dropped writes; 0xFF wraps to 0.
                if (s.guard) s.memory[*s.guard] = char(quint8(s.memory[*s.guard]) + 1);
            } else if (command == 0xF1) {
                s.commits.append(quint8(report[3]));
            }
        }
    }
    if (latency.count() > 0) std::this_thread::sleep_for(latency);
    return result;
}

Result<int, HidError> FakeM801::answer(QByteArray& buffer) {
    std::chrono::microseconds latency;
    Result<int, HidError> result = 0;
    {
        QMutexLocker lock(&m_state->mutex);
        State& s = *m_state;
        latency = s.latency;
        if (!s.arrive()) {
            // The caller puts the report id in buffer[0], so the buffer must not be empty; an id
            // other than the requested one is refused.
            result = failure(HidError{ENODEV, true, {}});
        } else if (!s.pendingRead || std::get<0>(*s.pendingRead) != quint8(buffer[0])) {
            result = failure(HidError{EPIPE, false, {}});
        } else if (s.staleAnswers > 0) {
            --s.staleAnswers;
            // With no earlier answer, the buffer goes back as the caller filled it. A stale answer
            // leaves the pending read in place, so the next get can deliver the real one.
            const QByteArray old = s.lastAnswer.isEmpty() ? buffer : s.lastAnswer;
            buffer.replace(0, std::min(old.size(), buffer.size()), old.left(buffer.size()));
            result = int(std::min(old.size(), buffer.size()));
        } else {
            const auto [id, address, length] = *s.pendingRead;
            QByteArray a(8, '\0');
            a[0] = char(id);
            a[1] = 0x08;
            a[2] = char(address & 0xFF);
            a[3] = char(address >> 8);
            a[4] = char(length & 0xFF);
            a[5] = char(length >> 8);
            a[6] = char(0xFA);
            a[7] = char(0xFA);
            // mid() stops at the end of memory while the header keeps the requested length: 16
            // bytes from 0x0478 yield 8 data bytes.
            a += s.memory.mid(address, length);
            const int n = int(std::min(a.size(), buffer.size()));
            buffer.replace(0, n, a.left(n));
            s.lastAnswer = a;
            result = n;
        }
    }
    if (latency.count() > 0) std::this_thread::sleep_for(latency);
    return result;
}

QByteArray FakeM801::memory() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->memory;
}

// Takes no lock itself, because memory() does and the mutex is not recursive.
QByteArray FakeM801::bytes(quint16 address, int length) const { return memory().mid(address, length); }

// Goes straight to memory: no report is logged, the guard byte is not bumped and an ignored
// profile switch does not apply.
void FakeM801::setBytes(quint16 address, const QByteArray& bytes) {
    QMutexLocker lock(&m_state->mutex);
    m_state->memory.replace(address, bytes.size(), bytes);
}

void FakeM801::setStaleAnswers(int count) {
    QMutexLocker lock(&m_state->mutex);
    m_state->staleAnswers = count;
}

void FakeM801::setIgnoresProfileSwitch(bool ignores) {
    QMutexLocker lock(&m_state->mutex);
    m_state->ignoresSwitch = ignores;
}

void FakeM801::setGoneAfterReports(int count) {
    QMutexLocker lock(&m_state->mutex);
    m_state->goneAfter = count;
}

void FakeM801::setGuardAlteredByWrites(std::optional<quint16> address) {
    QMutexLocker lock(&m_state->mutex);
    m_state->guard = address;
}

void FakeM801::setLatency(std::chrono::microseconds perReport) {
    QMutexLocker lock(&m_state->mutex);
    m_state->latency = perReport;
}

void FakeM801::failBeginSession(int code, int times) {
    QMutexLocker lock(&m_state->mutex);
    m_state->beginFailCode = code;
    m_state->beginFailTimes = times;
}

void FakeM801::failOpen(std::optional<int> code) {
    QMutexLocker lock(&m_state->mutex);
    m_state->openFailure = code;
}

void FakeM801::setDeviceNumber(std::optional<quint64> number) {
    QMutexLocker lock(&m_state->mutex);
    m_state->number = number;
}

QList<QByteArray> FakeM801::reports() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->reports;
}

QList<int> FakeM801::commits() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->commits;
}

int FakeM801::reportCalls() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->calls;
}

int FakeM801::opens() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->opens;
}

// Leaves the opens counter, the memory, the pending read and the knobs as they are.
void FakeM801::clearLog() {
    QMutexLocker lock(&m_state->mutex);
    m_state->reports.clear();
    m_state->commits.clear();
    m_state->calls = 0;
}
