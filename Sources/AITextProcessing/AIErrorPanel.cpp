/*
 * Shows one failure at a time and takes it down again on Escape, on the model's onDismiss or when
 * the next one is shown. Showing fills a model, hands it to the presenter, then starts listening
 * for Escape through an application event filter and, if taps were supplied, a key tap. Dismissing
 * undoes all of this, and m_shown makes a second dismissal do nothing.
 */
#include "AITextProcessing/AIErrorPanel.h"

#include "HaldenCore/Config/ConfigManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
constexpr quint16 escapeKeyCode = 53;
} // namespace

AIErrorPanel& AIErrorPanel::shared() {
    // The instance is created on first use and never deleted, so it is not torn down during static
    // destruction.
    static AIErrorPanel* panel = [] {
        auto* p = new AIErrorPanel();
        p->configuration = [] { return ConfigManager::shared().config().aiProcessing; };
        return p;
    }();
    return *panel;
}

AIErrorPanel::AIErrorPanel() = default;
AIErrorPanel::~AIErrorPanel() = default;

void AIErrorPanel::show(const AIFailure& failure) {
    const AIErrorContent content = AIErrorContents::forFailure(failure);
    show(content.title, content.message, content.icon, content.offersOpenSettings ? openSettingsHandler : nullptr,
         content.offersRetry ? retryWithModelHandler : nullptr);
}

void AIErrorPanel::show(const QString& title, const QString& message, const QString& icon,
                        std::function<void()> openSettings,
                        std::function<void(const QString&, const QString&)> retryWithModel) {
    // Ends the previous showing first, so its tap, filter and window are released before new ones
    // are set up.
    dismiss();
    AIErrorPanelModel model;
    model.title = title;
    model.message = message;
    model.icon = icon;
    model.onOpenSettings = std::move(openSettings);
    if (retryWithModel) {
        // The options are read once per showing; a configuration change while the panel is open
        // does not alter the list.
        if (configuration) model.modelOptions = AIErrorContents::modelOptions(configuration());
        model.onRetryWithModel = [retryWithModel](const AIModelOption& option) {
            retryWithModel(option.providerID, option.model);
        };
    }
    // The guarded pointer turns null when the panel is destroyed, so callbacks that outlive it do
    // nothing.
    QPointer<AIErrorPanel> self(this);
    model.onDismiss = [self] {
        if (self) self->dismiss();
    };
    m_model = model;
    m_shown = true;
    if (m_presenter) m_presenter->present(m_model);
    // Escape in our own windows is consumed while the panel shows.
    QCoreApplication::instance()->installEventFilter(this);
    if (m_taps) {
        auto tap = m_taps->createTap(KeyEventTaps::Mode::listenOnly, std::nullopt, [self](const KeyTapEvent& e) {
            // Dismissal is queued because dismiss destroys the tap, which must not happen while
            // the tap's own callback is running.
            if (e.type == KeyTapEvent::Type::keyDown && e.keyCode == escapeKeyCode)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [self] { if (self) self->dismiss(); }, Qt::QueuedConnection);
            return KeyTapVerdict::pass();
        });
        // If no tap could be created, Escape still works in our own windows through the event
        // filter.
        if (tap) m_escapeTap = std::move(*tap);
    }
}

void AIErrorPanel::dismiss() {
    if (!m_shown) return;
    // Cleared before the presenter is told to close, so a dismiss called from within close returns
    // at once.
    m_shown = false;
    m_escapeTap.reset();
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_presenter) m_presenter->close();
    // The model stays until the next show: dismissing can happen from inside one of its own callbacks.
}

bool AIErrorPanel::eventFilter(QObject* watched, QEvent* event) {
    // An application-wide filter also sees key presses addressed to objects that are not widgets,
    // such as QWindow; those pass through, and the delivery to a widget is the one acted on.
    if (m_shown && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->isWidgetType()) {
        dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
