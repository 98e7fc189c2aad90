#pragma once

#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Apps/ApplicationsPaneModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

class AppIconView;
class ConfigManager;
class QAbstractButton;
class QNLabel;
class QNLineEdit;
class QNPagePresented;

// "Edit Application": the binding's application (with "Change…", which opens the app picker over the sheet) and
// its alias, edited as drafts. Save writes the alias, the desktop id and the name, in that order, and closes;
// the combination stays. Cancel writes nothing. When the binding's position no longer holds it (the list changed
// underneath), the sheet closes without writing.
class EditAppSheet : public QNSheetView {
    Q_OBJECT
public:
    EditAppSheet(ConfigManager& configManager, ApplicationsPaneModel::BindingRef ref, AppPickerSheet::Environment picker,
                 QWidget* parent = nullptr);

    QString draftAlias() const;
    QString draftBundleId() const { return m_draftBundleId; }
    QString draftDisplayName() const { return m_draftDisplayName; }
    // What the picker's choice does: takes the application into the drafts only.
    void setDraftApplication(const QString& name, const QString& bundleId);
    // What "Change…" does.
    void changeApplication();
    void save();

    AppIconView* icon() const { return m_icon; }
    QNLabel* nameLabel() const { return m_name; }
    QNLabel* bundleIdLabel() const { return m_bundleId; }
    QAbstractButton* changeButton() const { return m_change; }
    QNLineEdit* aliasField() const { return m_alias; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeWhenStale();

    ConfigManager& m_configManager;
    ApplicationsPaneModel::BindingRef m_ref;
    QString m_draftBundleId;
    QString m_draftDisplayName;
    AppIconView* m_icon;
    QNLabel* m_name;
    QNLabel* m_bundleId;
    QAbstractButton* m_change;
    QNLineEdit* m_alias;
    QNPagePresented* m_chooser;
    bool m_closed = false;
    bool m_focused = false;
};
