// The pane (display control found, and not found with its hint) and its two editor sheets over sample data, for
// the component gallery.
#include "Halden/Settings/Display/BetterDisplayPane.h"

#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Settings/Display/ProfileEditorSheet.h"
#include "Halden/Settings/Display/ScheduleEditorSheet.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"

#include <QTemporaryDir>

namespace {

// A display utility that is there (or not) and says yes to everything.
class SampleUtility : public DisplayUtility {
public:
    // The presence flag is fixed at construction, so a sample shows the same state on whatever
    // machine the gallery runs.
    explicit SampleUtility(bool present) : m_present(present) {}
    std::optional<Location> detect() override {
        if (!m_present) return std::nullopt;
        return Location{QStringLiteral("this desktop"), Transport::desktop};
    }
    // Ignores the location and the arguments and answers with a null QString, so the sample panes
    // run no real command.
    Answer run(const Location&, const QStringList&) override { return QString(); }

private:
    bool m_present;
};

// The statics are built in this order on the first call, because the config needs the folder's
// path, and destroyed in reverse, so the config goes before its folder is deleted. Callers share
// one config: a change made through one sample pane is there for the next.
ConfigManager& sampleConfig() {
    static QTemporaryDir dir;
    static ConfigManager config(dir.path());
    // A static initialised by a lambda runs once, so later calls return the config without putting
    // the sample entries back.
    static const bool filled = [] {
        config.updateConfig([](HaldenConfig& c) {
            c.betterDisplay.enabled = true;
            c.betterDisplay.schedulingEnabled = true;
            // One entry for all displays, one bound to a named display and one switched off.
            // scheduleSheet() picks its entry by index, so the order counts.
            c.betterDisplay.schedules = {
                {"S1", "day", 7, 30, "", true},
                {"S2", "evening", 18, 0, "DELL U2720Q", true},
                {"S3", "night", 22, 15, "", false},
            };
        });
        return true;
    }();
    (void)filled;
    return config;
}

// The first call builds both clients, whichever is asked for. Being static, they outlive the panes
// that are given a reference to them.
BetterDisplayClient& client(bool present) {
    static BetterDisplayClient found{{std::make_shared<SampleUtility>(true)}};
    static BetterDisplayClient missing{{std::make_shared<SampleUtility>(false)}};
    return present ? found : missing;
}

QWidget* pane(bool present) {
    auto* p = new BetterDisplayPane(sampleConfig(), client(present));
    // toggle() flips the section, so the isExpanded() check keeps this from closing one that is
    // already open.
    if (auto* advanced = p->findChild<QNSettingsAdvanced*>(); advanced && !advanced->isExpanded()) advanced->toggle();
    return p;
}

QWidget* profileSheet() {
    DisplayProfile evening = DisplayProfile::defaults()[1];
    // The set gamma makes its row open switched on, with the slider at 1.2.
    evening.gamma = 1.2;
    return new ProfileEditorSheet(evening, false, [](const DisplayProfile&) {}, [] {});
}

QWidget* dayProfileSheet() {
    return new ProfileEditorSheet(DisplayProfile::defaults()[0], true, [](const DisplayProfile&) {}, [] {});
}

QWidget* scheduleSheet() {
    // Index 1 is the 18:00 entry, the one with a display name, so the sheet's text field shows
    // filled.
    return new ScheduleEditorSheet(sampleConfig().config().betterDisplay.schedules[1], DisplayProfile::defaults(),
                                   [](const DisplayScheduleEntry&) {}, [] {});
}

} // namespace

QList<SettingsPaneSample> BetterDisplayPane::samples() {
    return {
        {QStringLiteral("display-pane"), QSize(760, 1040), false, [] { return pane(true); }},
        {QStringLiteral("display-pane-missing"), QSize(760, 520), false, [] { return pane(false); }},
        {QStringLiteral("display-profile-sheet"), QSize(480, 900), true, profileSheet},
        {QStringLiteral("display-profile-sheet-day"), QSize(480, 900), true, dayProfileSheet},
        {QStringLiteral("display-schedule-sheet"), QSize(480, 420), true, scheduleSheet},
    };
}
