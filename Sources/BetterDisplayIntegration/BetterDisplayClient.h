#pragma once

#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "Platform/DisplayUtility.h"
#include "Platform/PlatformError.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The one way to the display utility: finds it (an outside tool first, then this desktop's own display control),
// remembers where it was found, and turns settings and profiles into its commands. Every command runs off the
// main thread; answers come back on the main thread. Runs of different callers may overlap; the runs of one
// profile follow one another. Main thread.
class BetterDisplayClient : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(std::optional<QString>)>;

    // What one setting of a profile came to: applied, or why not.
    struct SettingOutcome {
        QString key;                        // "brightness", "nightShift", ...
        std::optional<PlatformError> error; // none: applied
        bool operator==(const SettingOutcome&) const = default;
    };
    // What one profile's apply came to.
    struct ApplyOutcome {
        bool available = false;          // a display utility was found
        QList<SettingOutcome> settings;  // one per command, in the order they ran
        qsizetype runs() const { return settings.size(); }
        qsizetype unanswered() const;
        bool succeeded() const { return available && unanswered() == 0; }
        // Everything that can be done on this system was done: each setting either applied or cannot be
        // changed here at all. An incomplete apply is worth trying again.
        bool complete() const;
    };

    // The utilities in order of preference; the first that detects is used.
    explicit BetterDisplayClient(QList<std::shared_ptr<DisplayUtility>> utilities, QObject* parent = nullptr);
    ~BetterDisplayClient() override;
    // The outside tool, then the desktop's display control from the platform registry.
    static BetterDisplayClient& shared();

    std::optional<QString> detectBinary();
    bool isAvailable() { return detectBinary().has_value(); }
    void resetDetection() { m_detected.reset(); }
    // Forgets the cached place and looks for a utility afresh off the main thread, with what it can change;
    // `done`, when given, gets what was found.
    void redetect(std::function<void(std::optional<QString>)> done);
    // How the last detection reaches the utility; none until something was found.
    std::optional<DisplayUtility::Transport> detectedTransport() const;
    // What the found utility can change, as the last detection off the main thread (`redetect`) found it; none
    // before one finished.
    std::optional<DisplayUtility::Reach> reach() const;
    // Lets the utilities go of what they keep between commands (the monitors' handles), off the main thread,
    // and forgets the reach; the next detection looks for everything again.
    void rest();

    void run(const QStringList& arguments, Answer done);

    void setBrightness(double value, const std::optional<QString>& displayName, Answer done = {});
    void setTemperature(double value, const std::optional<QString>& displayName, Answer done = {});
    void setContrast(double value, const std::optional<QString>& displayName, Answer done = {});
    void setGain(double value, const std::optional<QString>& displayName, Answer done = {});
    void setGamma(double value, const std::optional<QString>& displayName, Answer done = {});
    void setNightShift(bool on, Answer done = {});
    void setNightShiftValue(double value, Answer done = {});
    void setDarkMode(bool on, Answer done = {});
    void setTrueTone(bool on, Answer done = {});
    void getValue(const QString& key, const std::optional<QString>& displayName, Answer done);
    // Every setting the profile holds, one command after the other.
    void applyProfile(const DisplayProfile& profile, const std::optional<QString>& displayName,
                      std::function<void(ApplyOutcome)> done = {});
    void isProAvailable(std::function<void(bool)> done);

Q_SIGNALS:
    // A detection off the main thread finished.
    void detected();

public:
    // The commands of a profile, in the order they run.
    static QList<QStringList> profileCommands(const DisplayProfile& profile, const std::optional<QString>& displayName);
    // The shortest text that reads back as the same number, with ".0" on whole numbers ("4500.0", "0.3").
    static QString numberText(double value);
    // An answer read as a flag: "on", "1" and "true" are on; "off", "0", "false" and "" are off (case and
    // surrounding blanks aside); anything else, or no answer, is none.
    static std::optional<bool> flag(const std::optional<QString>& answer);

private:
    struct Detected {
        qsizetype utility = 0;
        DisplayUtility::Location location;
        std::optional<DisplayUtility::Reach> reach;
    };
    // One command through the detected utility; `done` gets the answer or why there is none.
    void perform(const QStringList& arguments, std::function<void(DisplayUtility::Answer)> done);
    void runSequence(QList<QStringList> commands, ApplyOutcome outcome, std::function<void(ApplyOutcome)> done);
    void set(const QString& key, const QString& value, const std::optional<QString>& displayName, Answer done);

    QList<std::shared_ptr<DisplayUtility>> m_utilities;
    std::optional<Detected> m_detected;
    bool m_missingLogged = false; // "not found" was logged and no utility has been found since
    QThreadPool m_pool;
};
