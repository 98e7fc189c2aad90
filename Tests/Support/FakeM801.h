#pragma once

#include "Platform/HidDevices.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <chrono>
#include <memory>
#include <optional>

// An in-memory Redragon M801 behind HidConnection: 0x480 bytes of settings memory, read requests answered as
// [id, 08, address, length, FA, FA, data], writes applied, commits and every report logged, and knobs for the
// faults a real mouse shows. Any thread; connections share the one mouse.
class FakeM801 {
public:
    static constexpr int memorySize = 0x480;

    FakeM801(); // a plausible mouse: profile 1 active, 1000 Hz, stages 400-6400, default buttons, steady colours

    std::unique_ptr<HidConnection> connection();

    // The mouse's side of the traffic, also used by the uhid emulator.
    Result<void, HidError> receive(const QByteArray& report);
    Result<int, HidError> answer(QByteArray& buffer);

    QByteArray memory() const;
    QByteArray bytes(quint16 address, int length) const;
    void setBytes(quint16 address, const QByteArray& bytes);

    // Knobs.
    void setStaleAnswers(int count);           // the next `count` reads answer with the answer before
    void setIgnoresProfileSwitch(bool ignores); // writes to the active-profile byte are dropped
    void setGoneAfterReports(int count);        // after `count` more report calls, every call fails with ENODEV
    void setGuardAlteredByWrites(std::optional<quint16> address); // each write also bumps this byte
    void setLatency(std::chrono::microseconds perReport);
    void failBeginSession(int code, int times = 1); // the next begin-session reports fail with errno `code`
    void failOpen(std::optional<int> code);
    void setDeviceNumber(std::optional<quint64> number);

    // What happened.
    QList<QByteArray> reports() const; // every report received, in order
    QList<int> commits() const;        // the flags of each commit
    int reportCalls() const;           // sends and gets
    int opens() const;
    void clearLog();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
