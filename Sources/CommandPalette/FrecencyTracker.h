#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Remembers when the user ran each palette item (at most 20 times per item) and turns that into a score that
// favours items used often and recently: 100 · Σ 2^(−age / 7 days), so 0 to 2000. Kept in "frecency.json".
// Main thread; file reads and writes run in the background on copies.
class FrecencyTracker : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<double()>; // seconds since 1970

    static constexpr int maxEntriesPerItem = 20;
    static constexpr double decayHalfLife = 604800.0;
    static constexpr int saveIntervalMs = 60000;

    // The standard file in the application folder and the system clock.
    FrecencyTracker();
    // `filePath` empty: nothing is read or written.
    FrecencyTracker(const QString& filePath, Clock clock, QObject* parent = nullptr);
    ~FrecencyTracker() override;

    static QString persistenceURL();

    void recordUsage(const QString& itemId);
    int score(const QString& itemId) const;
    // min(max(matchScore, 0), max(score, 0)).
    int queryRankingBonus(const QString& itemId, int matchScore) const;

    // Background save when uses were recorded since the last one; a failed write leaves the store dirty.
    void saveIfDirty();
    // Writes at once on the calling thread (quit); true when nothing needed saving or the write succeeded.
    bool saveSynchronously();

    // Reads the file now and merges it (normally done in the background right after construction).
    void loadNow();
    bool isLoaded() const { return m_loaded; }
    bool isDirty() const { return m_isDirty; }
    const QHash<QString, QList<double>>& usages() const { return m_usages; }

    // Reads `path`: the object {id: [seconds]}. A missing file gives an empty map; a file that cannot be read or
    // has any other shape is moved aside as "<path>.corrupt-<seconds>" and gives an empty map.
    static QHash<QString, QList<double>> readFile(const QString& path, double now);
    static QByteArray encode(const QHash<QString, QList<double>>& usages);

Q_SIGNALS:
    void loaded();

private:
    void merge(const QHash<QString, QList<double>>& stored);
    void startLoading();

    QString m_filePath;
    Clock m_clock;
    QHash<QString, QList<double>> m_usages;
    bool m_isDirty = false;
    bool m_loaded = false;
    bool m_saveInFlight = false;
    QTimer m_saveTimer;
    // Scores decay by well under a point a minute, so one computed score serves for up to a minute.
    mutable QHash<QString, int> m_scoreCache;
    mutable double m_scoreCacheTime = 0;
};
