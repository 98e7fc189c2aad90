/*
 * Gathers the text around a dictation into one snapshot: application and window first, then the
 * focused element, the clipboard and the screen text. The steps run as a chain of callbacks that
 * share the snapshot, since the element is read on a worker and the screen text arrives later.
 * Texts are capped as they come in, and blank ones are dropped just before the snapshot is handed
 * over. A missing platform service leaves its fields empty and does not stop the chain. If this
 * object is destroyed on the way, the chain ends without calling back.
 */
#include "VoiceTranscription/ContextCaptureService.h"

#include "VoiceTranscription/ScreenOCRService.h"

#include "ClipboardManager/ClipboardMonitor.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/FocusedElement.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"
#include "WindowManagement/AccessibilityWindow.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <atomic>

Q_LOGGING_CATEGORY(lcContextCapture, "com.quorlin.VoiceTranscription.ContextCapture")

namespace {

std::optional<ActiveWindow> activeWindowOf(ActiveWindowInfo* windows) {
    if (!windows) return std::nullopt;
    const auto active = windows->activeWindow();
    if (!active) return std::nullopt;
    return *active;
}

} // namespace

ContextCaptureService::Services ContextCaptureService::Services::standard(ScreenOCRService* ocr) {
    auto& registry = PlatformRegistry::shared();
    Services s;
    s.workspace = registry.get<Workspace>();
    s.windows = registry.get<ActiveWindowInfo>();
    s.focusedElement = registry.get<FocusedElement>();
    s.pasteboard = registry.get<Pasteboard>();
    s.focusedWindow = []() -> std::optional<WindowIdentifier> {
        if (const auto window = AccessibilityWindow::focused()) return window->identifier();
        return std::nullopt;
    };
    // Without an OCR service both functions stay empty, which capture tests before it calls them.
    if (ocr) {
        QPointer<ScreenOCRService> service(ocr);
        s.screenText = [service](std::function<void(std::optional<QString>)> done) {
            // The caller is answered even when the OCR service is gone; otherwise its capture
            // would never complete.
            if (service) service->captureFocusedWindowText(std::move(done));
            else done(std::nullopt);
        };
        s.hasScreenCaptureAccess = [service] { return service && service->hasAccess(); };
    }
    return s;
}

ContextCaptureService::ContextCaptureService(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    // One thread makes the element reads run one after another, and without an expiry it stays
    // alive between captures.
    m_accessibility.setMaxThreadCount(1);
    m_accessibility.setExpiryTimeout(-1);
}

// Blocks until a read still on the worker has ended.
ContextCaptureService::~ContextCaptureService() { m_accessibility.waitForDone(); }

// Notes the cut at the last cluster allowed and uses it only when one more follows. With a cap of
// 3, "abcd" becomes "abc…", while three letters with a combining accent each, 6 units but 3
// clusters, come back whole.
std::optional<QString> ContextCaptureService::capped(const std::optional<QString>& text) {
    if (!text || text->size() <= maximumLength) return text; // never more clusters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *text);
    qsizetype clusters = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++clusters;
        if (clusters == maximumLength) cut = finder.position();
        if (clusters > maximumLength) return text->left(cut) + QChar(0x2026);
    }
    return text;
}

// Trimming serves only the test: text that passes keeps its outer spaces and line breaks.
std::optional<QString> ContextCaptureService::nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

void ContextCaptureService::capture(const TranscriptionContextOptions& options,
                                    std::function<void(RecordingContextSnapshot)> done) {
    auto snapshot = std::make_shared<RecordingContextSnapshot>();
    if (options.windowInfo) readApplication(*snapshot);
    QPointer<ContextCaptureService> self(this);
    // The rest in order: clipboard, screen text, the blank test.
    auto finish = [self, options, snapshot, done = std::move(done)] {
        if (!self) return;
        if (options.clipboard) snapshot->clipboardText = capped(self->clipboardText());
        // Holds the snapshot and the callback by value, because with screen text it runs after
        // `finish` has returned.
        const auto complete = [snapshot, done] {
            snapshot->selectedText = nonBlank(snapshot->selectedText);
            snapshot->focusedElementText = nonBlank(snapshot->focusedElementText);
            snapshot->clipboardText = nonBlank(snapshot->clipboardText);
            snapshot->screenText = nonBlank(snapshot->screenText);
            done(*snapshot);
        };
        const bool access = self->m_services.hasScreenCaptureAccess && self->m_services.hasScreenCaptureAccess();
        // Screen text needs the option, the access and the service; lacking one, the snapshot is
        // completed at once without it.
        if (!options.screenOCR || !access || !self->m_services.screenText) return complete();
        self->m_services.screenText([self, snapshot, complete](std::optional<QString> text) {
            if (!self) return;
            snapshot->screenText = capped(text);
            complete();
        });
    };
    // With neither option there is nothing to ask the worker, so `done` may run before this method
    // returns.
    if (!options.windowInfo && !options.selectedText) return finish();
    readElement([self, options, snapshot, finish](Element element) {
        if (!self) return;
        // One read brings both text and selection, so each is stored only if its own option asked
        // for it.
        if (options.windowInfo) snapshot->focusedElementText = capped(element.text);
        if (options.selectedText) snapshot->selectedText = capped(element.selection);
        finish();
    });
}

void ContextCaptureService::readApplication(RecordingContextSnapshot& snapshot) {
    const auto active = activeWindowOf(m_services.windows.get());
    // A flag of its own, because an active application with an empty name still counts as found
    // and must not be replaced by the window's class.
    bool found = false;
    if (m_services.workspace) {
        for (const WorkspaceApplication& app : m_services.workspace->runningApplications()) {
            if (!app.isActive) continue;
            snapshot.appName = app.name; // taken as read, an empty name included
            snapshot.bundleId = app.bundleId;
            found = true;
            break;
        }
    }
    // A window without a desktop entry names its program by its class.
    if (!found && active) snapshot.appName = active->className;
    if (m_services.focusedWindow)
        if (const auto window = m_services.focusedWindow()) snapshot.windowTitle = nonBlank(window->title);
}

// The element's text (its contents, else its description, else its name: the first that is not blank) and its
// selection, read on the accessibility worker.
void ContextCaptureService::readElement(std::function<void(Element)> done) {
    // The worker gets its own reference and a plain pid, so the job does not touch this object;
    // the focused window is looked up before it starts.
    const std::shared_ptr<FocusedElement> accessibility = m_services.focusedElement;
    const auto window = m_services.focusedWindow ? m_services.focusedWindow() : std::nullopt;
    const qint64 pid = window ? window->pid : 0;
    runOnWorker<Element>(this, [accessibility, pid]() -> Element {
        Element element;
        if (!accessibility || !accessibility->isTrusted()) return element;
        element.trusted = true;
        // Without a focused window the pid is 0 and no element is looked up; the result is then
        // trusted but empty.
        const auto focused = pid > 0 ? accessibility->focusedElement(pid, focusedElementTimeoutMs) : std::nullopt;
        if (!focused) return element;
        // With blank contents, the description "Search" and the name "Field", the text becomes
        // "Search".
        for (const auto& candidate : {focused->contents, focused->description, focused->name})
            if (nonBlank(candidate)) {
                element.text = candidate;
                break;
            }
        element.selection = focused->selection;
        return element;
    }, [this, done = std::move(done)](Element element) {
        if (!element.trusted) {
            // Static and atomic, so the warning is logged once per process, however many services
            // or captures run into it.
            static std::atomic<bool> told{false};
            if (!told.exchange(true)) qCWarning(lcContextCapture) << "Accessibility text is not available on this system.";
        } else if (!element.selection || element.selection->isEmpty()) {
            // Also reached when no element was found, as that leaves the selection unset.
            element.selection = primarySelectionFallback();
        }
        done(element);
    }, &m_accessibility);
}

// Terminals and toolkits without accessibility keep their selection as the primary selection.
std::optional<QString> ContextCaptureService::primarySelectionFallback() {
    if (!m_services.windows || !m_services.pasteboard) return std::nullopt;
    const auto active = activeWindowOf(m_services.windows.get());
    // The primary selection may belong to another window, so it counts only when the active window
    // owns it.
    if (!active || !m_services.windows->ownsPrimarySelection(active->id)) return std::nullopt;
    const QString text = m_services.pasteboard->primaryText();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The clipboard's plain text; none for a password manager's concealed copy, which must not reach a prompt.
std::optional<QString> ContextCaptureService::clipboardText() {
    if (!m_services.pasteboard) return std::nullopt;
    const std::shared_ptr<Pasteboard> pasteboard = m_services.pasteboard;
    // Tested before the text is read, so concealed text is never fetched as plain text here.
    if (ClipboardMonitor::isConcealed(pasteboard->types(), [&](const QString& type) { return pasteboard->data(type); }))
        return std::nullopt;
    const QString text = pasteboard->plainText();
    // An empty text is returned as empty if the clipboard offers text/plain, and as none if it
    // holds only other types; capture's blank test later turns both into none.
    if (text.isEmpty() && !pasteboard->types().contains(QStringLiteral("text/plain"))) return std::nullopt;
    return text;
}
