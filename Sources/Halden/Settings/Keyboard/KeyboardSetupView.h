#pragma once

#include "Halden/Settings/Keyboard/KanataChecks.h"
#include "Halden/Settings/Keyboard/KeyboardSetupModel.h"

#include <QPointer>
#include <QWidget>

class EspansoRuntime;
class KanataRuntime;
class KeyboardPaneModel;
class QVBoxLayout;

// The kanata health panel: the live row, the checks that need attention, a details toggle and, opened, the
// checks that are fine or pending. A view over the runtime's status; every button calls one runtime operation
// or opens something.
class KanataSetupChecklist : public QWidget {
    Q_OBJECT
public:
    explicit KanataSetupChecklist(KanataRuntime& runtime, QWidget* parent = nullptr);
    void setShowDetails(bool show);
    bool showDetails() const { return m_showDetails; }
    // The context the rows read (overridable for previews and tests).
    std::function<KanataChecksContext(bool busy)> context = KanataChecksContext::standard;
    void rebuild();

private:
    QWidget* rowWidget(const KanataCheckRow& row);
    void run(const KanataCheckButton& button);

    KanataRuntime& m_runtime;
    bool m_showDetails = false;
    QVBoxLayout* m_layout;
};

// The Layout page: Beginner, Pro and (for a custom layout) Custom; a pick is reported and closes the page.
class KeyboardLayoutPage : public QWidget {
    Q_OBJECT
public:
    KeyboardLayoutPage(KanataLevel initial, const std::optional<KanataStatus>& status, QWidget* parent = nullptr);
Q_SIGNALS:
    void picked(KanataLevel level);
};

// The Try Pro page over a running trial: what Pro is, the fallback, the trial's phase, Keep Pro and Cancel.
class KanataProSheet : public QWidget {
    Q_OBJECT
public:
    explicit KanataProSheet(KanataProTrial& trial, QWidget* parent = nullptr);
    ~KanataProSheet() override;

private:
    void rebuild();
    QPointer<KanataProTrial> m_trial;
    QVBoxLayout* m_layout;
};

// The Setup tab: set-up row, layout/kanata/Espanso card with its footers, and the Advanced section with the kanata
// checklist and the Espanso checks. It also decides what a chosen layout level does.
class KeyboardSetupView : public QWidget {
    Q_OBJECT
public:
    KeyboardSetupView(KanataRuntime& runtime, EspansoRuntime& espanso, KeyboardPaneModel& model, QWidget* parent = nullptr);
    ~KeyboardSetupView() override;

    // What picking a level on the Layout page does (also reachable without the page).
    void choose(KanataLevel picked);
    void showLayoutPage();
    KanataProTrial* proTrial() const { return m_proTrial; }
    const std::optional<QString>& message() const { return m_message; }
    KanataSetupChecklist* checklist() const { return m_checklist; }
    // Presents the Try Pro page for a trial (started by `choose`, or given by a preview).
    void presentProTrial(KanataProTrial* trial);

private:
    void rebuild();
    std::optional<KanataLevel> currentLevel() const;
    void useBeginner();

    KanataRuntime& m_runtime;
    EspansoRuntime& m_espanso;
    KeyboardPaneModel& m_model;
    QVBoxLayout* m_top;
    QWidget* m_content = nullptr;
    KanataSetupChecklist* m_checklist;
    std::optional<QString> m_message;
    QPointer<KanataProTrial> m_proTrial;
    QString m_signature;
};
