#pragma once

#include "Platform/Pulse/PulseMicrophone.h"

#include "Support/TestFolders.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

// What the private server's output plays, recorded from its monitor.
class OutputRecording {
public:
    static constexpr int recordRate = 16000;

    // `monitor`: the monitor source of the output, "<sink name>.monitor".
    OutputRecording(const QByteArray& server, const QByteArray& monitor) {
        PulseRecorder::Options options;
        options.server = server;
        options.source = monitor;
        options.rate = recordRate;
        auto recorder = PulseRecorder::open(options, [this](QByteArray pcm) {
            QMutexLocker lock(&m_mutex);
            m_pcm += pcm;
        }, {});
        if (recorder) m_recorder = std::move(*recorder);
        else m_error = recorder.error().description();
    }
    bool recording() const { return m_recorder != nullptr; }
    // Why the recording could not start.
    std::string error() const { return m_error.toStdString(); }
    double seconds() {
        QMutexLocker lock(&m_mutex);
        return double(m_pcm.size()) / (2.0 * recordRate);
    }
    bool waitUntilSeconds(double seconds) { return waitUntil([&] { return this->seconds() >= seconds; }, int(seconds * 1000) + 5000); }
    QList<qint16> samples() {
        QMutexLocker lock(&m_mutex);
        QList<qint16> out(m_pcm.size() / 2);
        for (qsizetype i = 0; i < out.size(); ++i) out[i] = qFromLittleEndian<qint16>(m_pcm.constData() + 2 * i);
        return out;
    }
    int peak() {
        int peak = 0;
        for (qint16 s : samples()) peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    // Where sound begins after at least 80 ms of quiet, in seconds from the first such onset.
    QList<double> onsets() {
        const QList<qint16> all = samples();
        const int threshold = std::max(200, peak() / 10);
        const qsizetype quietRun = recordRate * 80 / 1000;
        QList<double> found;
        qsizetype quiet = quietRun;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (std::abs(int(all[i])) >= threshold) {
                if (quiet >= quietRun) found.append(double(i) / recordRate);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        for (qsizetype i = found.size() - 1; i >= 0; --i) found[i] -= found.first();
        return found;
    }
    // Returns once everything the output played until this call is in the recording (the server says how far it
    // has played); false when it could not tell within `capMs`.
    bool catchUp(int capMs = 5000) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_recorder->catchUp(capMs, [done] { *done = true; });
        return waitUntil([&] { return done->load(); }, capMs + 5000);
    }
    // The first moment with sound, in seconds from the start of the recording.
    double firstSound() {
        const QList<qint16> all = samples();
        const int threshold = std::max(200, peak() / 10);
        for (qsizetype i = 0; i < all.size(); ++i)
            if (std::abs(int(all[i])) >= threshold) return double(i) / recordRate;
        return -1;
    }
    // The last moment with sound, in seconds from the start of the recording.
    double lastSound() {
        const QList<qint16> all = samples();
        const int threshold = std::max(200, peak() / 10);
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (std::abs(int(all[i])) >= threshold) return double(i) / recordRate;
        return -1;
    }

private:
    QMutex m_mutex;
    QByteArray m_pcm;
    std::unique_ptr<PulseRecorder> m_recorder;
    QString m_error;
};
