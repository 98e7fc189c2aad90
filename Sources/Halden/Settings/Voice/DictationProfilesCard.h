#pragma once

#include "HaldenCore/Sections/DictationProfile.h"

#include <QWidget>

#include <functional>

class ConfigManager;
class OndelEngineStore;
class QNLabel;
class QNSettingsAddButton;
class QNSettingsCard;
class QNSettingsEditButton;
class QNSettingsListItem;
class QNSettingsRowList;
class ShortcutRecorderView;

// One dictation profile: its name over its summary, the recorder of its shortcut, Edit, and delete.
class DictationProfileRow : public QWidget {
    Q_OBJECT
public:
    DictationProfileRow(ConfigManager& configManager, const DictationProfile& profile, QWidget* parent = nullptr);

    QUuid profileId() const { return m_profile.id; }
    void display(const DictationProfile& profile, const QString& summary);

    QNLabel* nameLabel() const { return m_name; }
    QNLabel* summaryLabel() const { return m_summary; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsListItem* item() const { return m_item; }

Q_SIGNALS:
    void editRequested(const DictationProfile& profile);

private:
    ConfigManager& m_configManager;
    DictationProfile m_profile;
    QNLabel* m_name;
    QNLabel* m_summary;
    ShortcutRecorderView* m_recorder;
    QNSettingsEditButton* m_edit;
    QNSettingsListItem* m_item;
};

// "Dictation Profiles": a row per stored profile, "Add Profile", and the footnote under the card. Every edit on
// the card is written at once; Edit and Add hand a profile to `edit`, which opens the editor.
class DictationProfilesCard : public QWidget {
    Q_OBJECT
public:
    DictationProfilesCard(ConfigManager& configManager, OndelEngineStore& store, std::function<void(const DictationProfile&)> edit,
                          QWidget* parent = nullptr);

    QList<DictationProfileRow*> rows() const { return m_rows; }
    QList<QWidget*> dividers() const { return m_dividers; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QWidget* addDivider() const { return m_addDivider; }
    void reload();

private:
    ConfigManager& m_configManager;
    OndelEngineStore& m_store;
    std::function<void(const DictationProfile&)> m_edit;
    QNSettingsRowList* m_list;
    QList<DictationProfileRow*> m_rows;
    QList<QWidget*> m_dividers;
    QWidget* m_addDivider;
    QNSettingsAddButton* m_add;
};
