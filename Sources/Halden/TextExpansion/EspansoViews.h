#pragma once

#include <QWidget>

#include <memory>

class EspansoOptionsModel;
class EspansoRuntime;
class EspansoSectionModel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QNSettingsCard;

// The Text Replacements section: the searchable list of replacements, the editor of one of them, the status
// line and, under "Advanced", the expansion options. Drawn from an `EspansoSectionModel`.
class EspansoSectionView : public QWidget {
    Q_OBJECT
public:
    EspansoSectionView(EspansoSectionModel& model, EspansoRuntime& runtime, QWidget* parent = nullptr);

private:
    void rebuildList();
    void rebuildEditor();
    void rebuildStatus();
    void rebuildAdvanced();
    void refresh();

    EspansoSectionModel& m_model;
    EspansoRuntime& m_runtime;
    QNSettingsCard* m_listCard;
    QLineEdit* m_search;
    QWidget* m_clear;
    QWidget* m_rows = nullptr;
    QWidget* m_editor = nullptr;
    QLabel* m_editorError = nullptr;
    QWidget* m_status = nullptr;
    QWidget* m_advanced = nullptr;
    QVBoxLayout* m_layout;
    QString m_editorFor; // the draft the editor card was built for
};

// The "Expansion Options" card: toggle key, backend, undo with Backspace, preserve clipboard.
class EspansoOptionsCard : public QWidget {
    Q_OBJECT
public:
    explicit EspansoOptionsCard(EspansoRuntime& runtime, QWidget* parent = nullptr);
    ~EspansoOptionsCard() override;
    EspansoOptionsModel& model() { return *m_model; }

private:
    void rebuild();

    std::unique_ptr<EspansoOptionsModel> m_model;
    QVBoxLayout* m_layout;
};

// The "Espanso Checks" card: whether Espanso is installed and running, secure input, the last reload, the
// folder and the match file, with Restart/Start, Open Log and Open.
class EspansoChecksCard : public QWidget {
    Q_OBJECT
public:
    explicit EspansoChecksCard(EspansoRuntime& runtime, QWidget* parent = nullptr);

private:
    void rebuild();

    EspansoRuntime& m_runtime;
    bool m_showDetails = false;
    QVBoxLayout* m_layout;
};
