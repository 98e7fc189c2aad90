#pragma once

#include "AITextProcessing/AIErrorContent.h"

#include "Platform/KeyEventTap.h"

#include <QObject>

#include <functional>
#include <memory>

// What one error panel shows and offers.
struct AIErrorPanelModel {
    QString title;
    QString message;
    QString icon;
    std::function<void()> onOpenSettings;                    // empty: no "Open Settings"
    QList<AIModelOption> modelOptions;                       // the retry list
    std::function<void(const AIModelOption&)> onRetryWithModel; // empty (or no options): no "Try Other Model"
    std::function<void()> onDismiss;
};

// The window side of the error panel; the widget kit's panel, or a recorder in tests.
class AIErrorPanelPresenter {
public:
    virtual ~AIErrorPanelPresenter() = default;
    // Above the middle of the main screen, without taking the focus, on every desktop.
    virtual void present(const AIErrorPanelModel& model) = 0;
    virtual void close() = 0;
};

// The one floating panel that reports a failed AI action; stays until dismissed. Main thread.
class AIErrorPanel : public QObject {
    Q_OBJECT
public:
    static AIErrorPanel& shared();
    AIErrorPanel();
    ~AIErrorPanel() override;

    std::function<void()> openSettingsHandler;
    std::function<void(const QString& providerID, const QString& model)> retryWithModelHandler;
    // The configuration the retry list is read from (the shared configuration in the application).
    std::function<AIProcessingConfig()> configuration;

    void show(const AIFailure& failure);
    void show(const QString& title, const QString& message, const QString& icon, std::function<void()> openSettings,
              std::function<void(const QString&, const QString&)> retryWithModel);
    void dismiss();

    bool isShown() const { return m_shown; }
    const AIErrorPanelModel& model() const { return m_model; }

    void setPresenter(AIErrorPanelPresenter* presenter) { m_presenter = presenter; }
    // Escape anywhere dismisses the panel: our windows through an event filter, other applications through a
    // key tap made while the panel shows.
    void setKeyEventTaps(std::shared_ptr<KeyEventTaps> taps) { m_taps = std::move(taps); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AIErrorPanelPresenter* m_presenter = nullptr;
    std::shared_ptr<KeyEventTaps> m_taps;
    std::unique_ptr<KeyEventTap> m_escapeTap;
    AIErrorPanelModel m_model;
    bool m_shown = false;
};
