#pragma once

#include "Halden/Settings/Keyboard/KanataShortcut.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QWidget>

class KeyboardLayoutView;
class KeyboardPaneModel;
class QNLabel;
class QNSettingsTextField;
class QVBoxLayout;

// The toggle of one modifier in the shortcut builder, labelled with the modifier's word.
class ModifierPill : public QNButton {
    Q_OBJECT
public:
    ModifierPill(const QString& name, bool isOn, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The shortcut builder for one action: Send Key, the four modifiers and the "Will Send" preview.
class KanataActionRows : public QWidget {
    Q_OBJECT
public:
    KanataActionRows(const QString& action, const QString& sourceKey, const KanataLayout& layout, QWidget* parent = nullptr);
    // A change from outside reloads the builder; the builder's own writes do not.
    void setAction(const QString& action);
    const KanataShortcut& shortcut() const { return m_shortcut; }
    QNSettingsTextField* keyField() const { return m_keyField; }
    QList<ModifierPill*> pills() const { return m_pills; }
    QString preview() const;

Q_SIGNALS:
    void actionEdited(const QString& action);

private:
    void update(const KanataShortcut& shortcut);
    void refresh();

    QString m_action;
    QString m_sourceKey;
    KanataLayout m_layout;
    KanataShortcut m_shortcut;
    QString m_lastGenerated;
    QNSettingsTextField* m_keyField;
    QList<ModifierPill*> m_pills;
    QNLabel* m_preview;
};

// The "Other Action" menu and, when asked for, the raw "Kanata Action" field.
class KanataOtherActionRows : public QWidget {
    Q_OBJECT
public:
    KanataOtherActionRows(const QString& action, const QString& sourceKey, const KanataLayout& layout,
                          bool showsKanataAction, QWidget* parent = nullptr);
    void setAction(const QString& action);
    QAbstractButton* menuButton() const { return m_menuButton; }
    QNSettingsTextField* rawField() const { return m_raw; }

Q_SIGNALS:
    void actionEdited(const QString& action);

private:
    QAbstractButton* m_menuButton;
    QNSettingsTextField* m_raw = nullptr;
};

// The Key Mapping tab: the layer card with the drawn layer, the behaviour cards of the selected key, its key
// actions and the save status with Undo.
class KeyMappingView : public QWidget {
    Q_OBJECT
public:
    explicit KeyMappingView(KeyboardPaneModel& model, QWidget* parent = nullptr);
    KeyboardLayoutView* layoutView() const { return m_layoutView; }

private:
    void sync();
    QWidget* buildLayerCard();
    QWidget* buildBehavior();
    QWidget* buildKeyActions();
    QWidget* buildStatus();
    void replace(QWidget*& slot, QWidget* next, int index);

    KeyboardPaneModel& m_model;
    QVBoxLayout* m_layout;
    QWidget* m_layerCard = nullptr;
    QWidget* m_behavior = nullptr;
    QWidget* m_keyActions = nullptr;
    QWidget* m_status = nullptr;
    KeyboardLayoutView* m_layoutView = nullptr;
    QString m_layerSignature, m_behaviorSignature, m_actionsSignature, m_statusSignature;
    std::function<void()> m_syncBehavior; // pushes the draft into the behaviour cards' fields
};
