/*
 * Turns action ids into moves of the focused window. handleShortcut resolves an id, and
 * executeAction reads the window's frame, stores it in the history and requests the target frame.
 * Asking for a half the window already fills leads to performContinuation instead, which carries
 * it to the neighbouring screen or flashes the edge where there is none. While active, the module
 * also listens to workspace events, which feed the smart-open handlers; deactivating ends that and
 * drops the history and the pending placement.
 */
#include "WindowManagement/WindowManagementModule.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/WorkspaceEvents.h"
#include "WindowManagement/AccessibilityWindow.h"
#include "WindowManagement/RectText.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWindowManagementModule, "com.quorlin.WindowManagement.WindowManagementModule")

using namespace WindowActions;
using ScreenGeometry::ScreenDirection;
using ScreenEdge = SnapOverlayWindow::ScreenEdge;

namespace {

constexpr double matchTolerance = 10;

// Default keys. Ctrl is every application's command key here (copy, find, reload, word moves), so these take
// Super, matched on either side.
std::optional<quint16> defaultKey(WindowAction action) {
    // An action without a default key still gets its binding, with the key left empty.
    switch (action) {
    case WindowAction::leftHalf: return KeyCode::leftArrow;
    case WindowAction::rightHalf: return KeyCode::rightArrow;
    case WindowAction::topHalf: return KeyCode::upArrow;
    case WindowAction::bottomHalf: return KeyCode::downArrow;
    case WindowAction::center: return KeyCode::c;
    case WindowAction::fullscreen: return KeyCode::returnKey;
    case WindowAction::restore: return KeyCode::deleteKey;
    default: return std::nullopt;
    }
}

// The prefix must stay the one fromShortcutId removes, or handleShortcut would no longer find the
// action.
QString bindingId(WindowAction action) { return QStringLiteral("window.") + rawValue(action); }

} // namespace

WindowManagementModule::Environment WindowManagementModule::Environment::standard() {
    return {&SnapOverlayWindow::flashBoundary};
}

WindowManagementModule::WindowManagementModule(Environment environment)
    : m_environment(std::move(environment)), m_lifetime(std::make_unique<QObject>()) {
    setEnabled(true);
}

WindowManagementModule::~WindowManagementModule() {
    if (m_observerContext) deactivate();
}

// --- lifecycle ------------------------------------------------------------------------------------------------------

void WindowManagementModule::activate() {
    // The context object doubles as the active mark, so a second call doesn't subscribe twice.
    if (m_observerContext) return;
    m_observerContext = std::make_unique<QObject>();
    const auto events = PlatformRegistry::shared().get<WorkspaceEvents>();
    if (!events) return;
    WorkspaceEvents::Handlers handlers;
    handlers.didLaunch = [this](const RunningApplication& app) { handleAppDidLaunch(app); };
    handlers.didActivate = [this](const RunningApplication& app) { handleAppDidActivate(app); };
    handlers.didDeactivate = [this](const RunningApplication& app) { handleAppDidDeactivate(app); };
    // A failed subscription is just logged: smart open then gets no events, while shortcuts and
    // palette actions don't depend on it.
    if (auto observed = events->observe(m_observerContext.get(), std::move(handlers)); !observed)
        qCWarning(lcWindowManagementModule, "%s", qUtf8Printable(observed.error().description()));
}

void WindowManagementModule::deactivate() {
    m_historyManager.clear();
    if (m_observerContext) {
        // Unsubscribes while the context object still exists, since it is the key the subscription
        // was made with.
        if (const auto events = PlatformRegistry::shared().get<WorkspaceEvents>())
            events->stopObserving(m_observerContext.get());
        m_observerContext.reset();
    }
    clearPendingSmartOpen();
}

// --- bindings and palette -------------------------------------------------------------------------------------------

QList<ShortcutBinding> WindowManagementModule::registerShortcuts() {
    QList<ShortcutBinding> bindings;
    for (WindowAction action : allCases())
        bindings.append({bindingId(action), moduleId, WindowActions::displayName(action), defaultKey(action),
                         defaultModifiers, ModifierMatchStrategy::sideAgnostic});
    return bindings;
}

QList<CommandItem> WindowManagementModule::commandPaletteItems() {
    QHash<QString, QString> hints;
    for (const ShortcutBinding& b : registerShortcuts())
        if (const QString hint = b.shortcutHintString(); !hint.isEmpty()) hints.insert(b.id, hint);
    QList<CommandItem> items;
    for (WindowAction action : allCases()) {
        CommandItem item;
        item.id = QStringLiteral("palette.") + bindingId(action);
        item.title = WindowActions::displayName(action);
        item.subtitle = QStringLiteral("Window Management");
        item.iconSystemName = iconSystemName(action);
        item.category = CommandItem::Category::window;
        if (hints.contains(bindingId(action))) item.shortcutHint = hints.value(bindingId(action));
        item.moduleId = moduleId;
        // Without the "palette." prefix of the item id, so that fromShortcutId can resolve it.
        item.actionId = bindingId(action);
        items.append(item);
    }
    return items;
}

void WindowManagementModule::handleShortcut(const QString& id) {
    if (const auto action = fromShortcutId(id)) executeAction(*action);
}

// --- actions --------------------------------------------------------------------------------------------------------

std::optional<WindowManagementModule::Continuation> WindowManagementModule::continuation(WindowAction action) {
    // The half is mirrored because the window enters the next screen from the near side: pushed
    // left out of the left half, it lands in the right half. Actions other than halves have no
    // continuation.
    switch (action) {
    case WindowAction::leftHalf: return Continuation{ScreenDirection::left, WindowAction::rightHalf, ScreenEdge::left};
    case WindowAction::rightHalf: return Continuation{ScreenDirection::right, WindowAction::leftHalf, ScreenEdge::right};
    case WindowAction::topHalf: return Continuation{ScreenDirection::up, WindowAction::bottomHalf, ScreenEdge::top};
    case WindowAction::bottomHalf: return Continuation{ScreenDirection::down, WindowAction::topHalf, ScreenEdge::bottom};
    default: return std::nullopt;
    }
}

void WindowManagementModule::executeAction(WindowAction action) {
    const QByteArray raw = rawValue(action).toUtf8();
    qCInfo(lcWindowManagementModule, "Executing action: %s", raw.constData());
    const auto window = AccessibilityWindow::focused();
    if (!window) {
        qCCritical(lcWindowManagementModule, "No focused window — cannot execute %s", raw.constData());
        return;
    }
    const WindowIdentifier identity = window->identifier();
    qCInfo(lcWindowManagementModule, "Focused window: '%s' (pid=%d)", qUtf8Printable(identity.title), identity.pid);
    const std::optional<QRectF> current = window->frame();
    if (!current) {
        qCCritical(lcWindowManagementModule, "Cannot read frame for '%s' (pid=%d)", qUtf8Printable(identity.title),
                   identity.pid);
        return;
    }
    qCDebug(lcWindowManagementModule, "Current frame: %s", qUtf8Printable(rectText(*current)));

    // Handled before the push below, which would otherwise put the current frame on top and make
    // the pop return it. An empty history leaves the window where it is.
    if (action == WindowAction::restore) {
        if (const auto previous = m_historyManager.pop(identity)) window->setFrame(*previous);
        return;
    }
    // Pushed before the choice between move and continuation: performContinuation counts on the
    // current frame being the newest entry.
    m_historyManager.push(*current, identity);
    // The window's top-left corner decides which screen it counts as being on.
    const QRectF usable = ScreenGeometry::usableFrame(current->topLeft());
    const QRectF target = targetFrame(action, usable, *current);
    qCInfo(lcWindowManagementModule, "Target frame: %s on screen: %s", qUtf8Printable(rectText(target)),
           qUtf8Printable(rectText(usable)));
    // A window with size steps (a terminal) never lands exactly on the target; it is there when it has what the
    // window manager can give it.
    const bool alreadyThere = ScreenGeometry::framesMatch(*current, window->reachableFrame(target), matchTolerance);
    if (const auto next = continuation(action); next && alreadyThere) {
        qCInfo(lcWindowManagementModule, "Frame already matches target — attempting cross-screen continuation");
        performContinuation(*window, *current, *next);
        return;
    }
    // An action other than a half whose target is already reached ends here without a write.
    if (!alreadyThere) window->setFrame(target);
}

// Carries a window that already fills one half on to the next screen, or flashes its edge when no
// screen lies that way. Expects executeAction to have pushed `current` just before.
void WindowManagementModule::performContinuation(AccessibilityWindow& window, const QRectF& current,
                                                 const Continuation& next) {
    // Same left-to-right order as the indices below, which is why they can index it.
    const QList<ScreenFrame> screens = ScreenGeometry::sortedScreens();
    const std::optional<int> here = ScreenGeometry::screenIndex(current.topLeft());
    if (!here) return;
    const std::optional<int> there = ScreenGeometry::adjacentScreenIndex(*here, next.direction);
    if (!there) {
        if (m_environment.flashBoundary) m_environment.flashBoundary(next.edge, current);
        return;
    }
    const QRectF nextUsable = ScreenGeometry::cocoaVisibleFrameToAX(screens[*there].visibleFrame);
    const QRectF hereUsable = ScreenGeometry::cocoaVisibleFrameToAX(screens[*here].visibleFrame);
    WindowAction action = next.targetAction;
    // The newest entry is the current half, the one below it the frame before that half was taken.
    // A window that filled this screen, went to the left half and is sent left again has the
    // history (full, left half), so it fills the next screen instead of taking its right half.
    if (const auto before = m_historyManager.frameBeforeLast(window.identifier());
        before && ScreenGeometry::framesMatch(*before, window.reachableFrame(hereUsable), matchTolerance))
        action = WindowAction::fullscreen;
    // `current` has no effect on the result here, because the action is a half or fullscreen.
    window.setFrame(targetFrame(action, nextUsable, current));
}
