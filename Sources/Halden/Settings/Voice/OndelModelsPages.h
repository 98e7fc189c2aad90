#pragma once

#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QWidget>

class OndelEngineStore;
class OndelModelComparison;
class QNChoiceCard;
class QNPagePresented;
class QNSettingsNavigationRow;
class QNSettingsPicker;
class QVBoxLayout;

// A card's right-hand state: "In Use", "Installed", ... in muted text, or the accent "Install" with its symbol.
class OndelModelStateLabel : public QWidget {
    Q_OBJECT
public:
    OndelModelStateLabel(const QString& text, bool isInstallLabel, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    bool isInstallLabel() const { return m_install; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_install;
};

// The engine's models as choice cards (the recommended one first) under "Models", with the footnote. A tap uses
// an installed model or installs another; nothing happens while a model is prepared or on the model in use.
class OndelModelsTabView : public QWidget {
    Q_OBJECT
public:
    explicit OndelModelsTabView(OndelEngineStore& store, QWidget* parent = nullptr);
    QList<QNChoiceCard*> cards() const { return m_cards; }
    QStringList cardIds() const { return m_ids; }
    void sync();

private:
    OndelEngineStore& m_store;
    QVBoxLayout* m_list;
    QList<QNChoiceCard*> m_cards;
    QStringList m_ids;
};

// "Language" for `model`: its codes by name; the engine's current language selected; a choice switches the engine.
class OndelLanguageRow : public QWidget {
    Q_OBJECT
public:
    OndelLanguageRow(OndelEngineStore& store, const OndelModel& model, QWidget* parent = nullptr);
    QNSettingsPicker* picker() const { return m_picker; }
    const OndelModel& model() const { return m_model; }
    void sync();

private:
    OndelEngineStore& m_store;
    OndelModel m_model;
    QNSettingsPicker* m_picker;
};

// The language of the model in use, when it knows two or more; otherwise nothing.
class OndelLanguageCard : public QWidget {
    Q_OBJECT
public:
    explicit OndelLanguageCard(OndelEngineStore& store, QWidget* parent = nullptr);
    OndelLanguageRow* row() const { return m_row; }
    void sync();

private:
    OndelEngineStore& m_store;
    QVBoxLayout* m_layout;
    OndelLanguageRow* m_row = nullptr;
};

// "Speech Model": the language card, then the comparison of the engine's choices with "<n> More Models", or the
// model list when the engine sent no choices.
class OndelModelsPage : public QNSheetView {
    Q_OBJECT
public:
    explicit OndelModelsPage(OndelEngineStore& store, QWidget* parent = nullptr);
    OndelLanguageCard* languageCard() const { return m_language; }
    OndelModelComparison* comparison() const { return m_comparison; }
    OndelModelsTabView* modelList() const { return m_models; }
    QNSettingsNavigationRow* moreModelsRow() const { return m_moreRow; }
    QNPagePresented* allModelsPage() const { return m_allModels; }
    void sync();

private:
    OndelEngineStore& m_store;
    OndelLanguageCard* m_language;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    OndelModelComparison* m_comparison = nullptr;
    OndelModelsTabView* m_models = nullptr;
    QNSettingsNavigationRow* m_moreRow = nullptr;
    std::optional<OndelModelChoices> m_shownChoices;
    bool m_built = false;
    QNPagePresented* m_allModels;
};

// "All Models": the model list on a page of its own.
class OndelAllModelsPage : public QNSheetView {
    Q_OBJECT
public:
    explicit OndelAllModelsPage(OndelEngineStore& store, QWidget* parent = nullptr);
    OndelModelsTabView* modelList() const { return m_models; }

private:
    OndelModelsTabView* m_models;
};
