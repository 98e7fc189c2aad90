/*
 * Declares a sheet whose widgets mirror one ConnectProviderModel: refresh() pushes the model's
 * state into them and save() ends the page. Several widgets exist only for some provider kinds, so
 * their accessors can return null.
 */
#pragma once

#include "Halden/Settings/AI/ConnectProviderModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>

class ModelPicker;
class QNLabel;
class QNLineEdit;
class QNSegmentedControl;
class QStackedWidget;
class StatusLine;
class AccentTextButton;

// The page that connects one provider kind: key (or name and endpoint for a custom server), the connection
// check, the model choice and, on Connect, the new entry and key handed to `onConnect`.
class ConnectProviderSheet : public QNSheetView {
    Q_OBJECT
public:
    using OnConnect = std::function<void(const AIProviderEntry&, const QString& key)>;
    ConnectProviderSheet(AIProviderKind kind, const QString& initialKey, OnConnect onConnect, QWidget* parent = nullptr);

    ConnectProviderModel* model() const { return m_model; }
    // Null for the status-only kinds, which show a status in place of a key.
    QNLineEdit* keyField() const { return m_key; }
    // Null unless the kind is custom.
    QNLineEdit* nameField() const { return m_name; }
    QNLineEdit* endpointField() const { return m_endpoint; }
    StatusLine* statusLine() const { return m_status; }
    // Null unless the model choice is segmented. The control is replaced when its labels change,
    // so do not hold on to the pointer.
    QNSegmentedControl* segments() const { return m_segments; }
    QNLabel* modelText() const { return m_modelText; }
    QNLabel* recommendedNote() const { return m_note; }
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshModelChoice();

    ConnectProviderModel* m_model;
    OnConnect m_onConnect;
    QNLineEdit* m_name = nullptr;
    QNLineEdit* m_endpoint = nullptr;
    QNLineEdit* m_key = nullptr;
    StatusLine* m_status = nullptr;
    QWidget* m_modelBox = nullptr;
    QNSegmentedControl* m_segments = nullptr;
    ModelPicker* m_picker = nullptr;
    // Null for a custom provider, as are m_allModelsText, m_advanced and m_advancedToggle.
    ModelPicker* m_allModels = nullptr;
    QNLabel* m_allModelsText = nullptr;
    QNLineEdit* m_modelField = nullptr;
    QNLabel* m_modelText = nullptr;
    QNLabel* m_note = nullptr;
    QWidget* m_advanced = nullptr;
    AccentTextButton* m_advancedToggle = nullptr;
    // Labels the present m_segments was built from, joined by newlines; empty while there is none.
    QString m_segmentsFor;
    bool m_started = false;
};
