#pragma once

#include "RazidodOruzuvudi/BreakOverlayPresenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class PanelWindowing;
class QNLineEdit;
class QNSheetView;

// A floating 380 × 210 panel that asks the user to type a sentence before an action runs. Only one is open at a
// time; a new request closes the old one. Main thread.
class PhraseConfirmation final : public PhrasePrompt {
public:
    explicit PhraseConfirmation(std::shared_ptr<PanelWindowing> windowing = nullptr);
    ~PhraseConfirmation() override;

    void present(const QString& title, const QString& phrase, const QString& actionLabel,
                 std::function<void()> onConfirm) override;

    // The open panel, if any.
    QWidget* panel() const { return m_panel; }
    QNSheetView* sheet() const;
    QNLineEdit* field() const;

private:
    std::shared_ptr<PanelWindowing> m_windowing;
    QPointer<QWidget> m_panel;
};
