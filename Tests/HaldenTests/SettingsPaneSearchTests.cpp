// Every pane's titles can be found by the settings search, under the pane's own section; every section is found by
// a word of one of its rows, not only by its title.
#include "EveryPane.h"
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/Store/IntegrationCard.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <gtest/gtest.h>

namespace {

const bool isolated = (isolateUserDefaults(), true);

// The titles a pane shows: card headings, row titles and the store's integration cards.
QStringList titles(const QWidget* pane) {
    QStringList out;
    for (const QNSettingsCard* card : pane->findChildren<QNSettingsCard*>())
        if (card->titleLabel()) out << card->titleLabel()->text();
    for (const IntegrationCard* card : pane->findChildren<IntegrationCard*>()) out << card->nameLabel()->text();
    for (const QNRowLabel* label : pane->findChildren<QNRowLabel*>()) out << label->titleLabel()->text();
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// Lines that report a state, not a setting: progress, the version, a provider not yet chosen, whether the routine
// runs, whether typing runs.
bool isStateLine(const QString& title) {
    return title.startsWith(QLatin1String("Checking ")) || title.startsWith(QLatin1String("Quorlin ")) ||
           title == QLatin1String("No Model Connected") || title == QLatin1String("Routine is off") || title == QLatin1String("Ready");
}

TEST(SettingsPaneSearch, EveryTitleOfEveryPaneIsFoundInItsSection) {
    EveryPane panes;
    panes.forEach([&](SettingsSection section, QWidget* pane) {
        const QStringList shown = titles(pane);
        EXPECT_FALSE(shown.isEmpty()) << SettingsSections::rawValue(section).toStdString();
        for (const QString& title : shown) {
            if (isStateLine(title)) continue;
            bool found = false;
            for (const SettingsSearchResult& r : SettingsSearchIndex::results(title, panes.config.config(), panes.config.shortcutOverrides()))
                found = found || r.section == section;
            EXPECT_TRUE(found) << SettingsSections::rawValue(section).toStdString() << ": \"" << title.toStdString() << "\"";
        }
    });
}

} // namespace
