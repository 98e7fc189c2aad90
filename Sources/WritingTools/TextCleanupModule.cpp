/*
 * Cleans either the selected text in place or the text on the clipboard, and shows the outcome on
 * the HUD. A selection borrows the clipboard: cleanSelection() saves it and starts a copy,
 * selectionCaptured() cleans the text and pastes it back, and restoreAfterPaste() returns the
 * saved contents after a delay. These steps run in separate callbacks, so a flag keeps a second
 * run out and the clipboard monitor is asked to pause meanwhile. Once the flag is set, each way
 * out has to pass through finishSelection(). Cleaning the clipboard is one synchronous step
 * without any of this.
 */
#include "WritingTools/TextCleanupModule.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Terminals.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcTextCleanup, "com.quorlin.app.TextCleanupModule")

namespace {

const QString selectFirst = QStringLiteral("Select some text first");
const QString alreadyClean = QStringLiteral("Text is already clean");

ShortcutBinding selectionBinding() {
    return {TextCleanupModule::cleanSelectionActionId, TextCleanupModule::moduleId, QStringLiteral("Clean Up Selected Text"),
            KeyCode::c, ModifierSet::control | ModifierSet::option | ModifierSet::shift,
            ModifierMatchStrategy::sideAgnostic};
}

// There is no default key, so the palette entry made from this binding shows no shortcut hint
// unless the hint text is non-empty.
ShortcutBinding clipboardBinding() {
    return {TextCleanupModule::cleanClipboardActionId, TextCleanupModule::moduleId, QStringLiteral("Clean Up Clipboard Text"),
            std::nullopt, ModifierSet(), ModifierMatchStrategy::sideAgnostic};
}

// The item's own id gets a prefix, while actionId keeps the bare binding id, which is what
// handleShortcut() compares.
CommandItem paletteItem(const ShortcutBinding& binding, const QString& subtitle, const QString& symbol, const QString& alias) {
    CommandItem item;
    item.id = QStringLiteral("palette.") + binding.id;
    item.title = binding.displayName;
    item.subtitle = subtitle;
    item.iconSystemName = symbol;
    item.category = CommandItem::Category::command;
    if (const QString hint = binding.shortcutHintString(); !hint.isEmpty()) item.shortcutHint = hint;
    item.moduleId = TextCleanupModule::moduleId;
    item.actionId = binding.id;
    item.alias = alias;
    return item;
}

} // namespace

TextCleanupModule::Services TextCleanupModule::Services::standard() {
    Services s;
    s.pasteboard = PlatformRegistry::shared().get<Pasteboard>();
    s.keyPoster = PlatformRegistry::shared().get<KeyPoster>();
    s.windows = PlatformRegistry::shared().get<ActiveWindowInfo>();
    s.isTerminal = Terminals::isTerminal;
    // A function rather than a copy, so each clean-up reads the rules in force at that moment.
    s.rules = [] { return ConfigManager::shared().config().textCleanup; };
    s.hud = &HaldenHUD::shared();
    s.post = [](const QString& name) { NotificationCenter::shared().post(name); };
    return s;
}

TextCleanupModule::TextCleanupModule(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    setEnabled(true);
}

QList<ShortcutBinding> TextCleanupModule::registerShortcuts() { return {selectionBinding(), clipboardBinding()}; }

// The hints come from the default bindings, not from the user's overrides.
QList<CommandItem> TextCleanupModule::commandPaletteItems() {
    return {
        paletteItem(selectionBinding(), QStringLiteral("Fix quotes, dashes, spacing and hidden characters in place"),
                    QStringLiteral("wand.and.sparkles"), QStringLiteral("sanitize strip clean text selection")),
        paletteItem(clipboardBinding(), QStringLiteral("Fix quotes, dashes, spacing and hidden characters on the clipboard"),
                    QStringLiteral("doc.on.clipboard"), QStringLiteral("sanitize strip clean text clipboard")),
    };
}

void TextCleanupModule::handleShortcut(const QString& id) {
    if (id == cleanSelectionActionId) cleanSelection();
    else if (id == cleanClipboardActionId) cleanClipboard();
}

// Two changes by two rules read "Fixed 2 characters: quotes, dashes"; a single one drops the
// plural s.
QString TextCleanupModule::reportText(const TextCleanupResult& result) {
    const qint64 n = result.charactersChanged;
    return QStringLiteral("Fixed %1 character%2: %3")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"), result.appliedRules.join(QStringLiteral(", ")));
}

SelectionCapture::Services TextCleanupModule::captureServices() const {
    return {m_services.pasteboard, m_services.keyPoster, m_services.windows, m_services.isTerminal,
            m_services.copyWaitMs, m_services.copyPollMs};
}

void TextCleanupModule::cleanSelection() {
    // A second run would save the clipboard while it holds the first run's text, and later restore
    // that instead of the user's contents.
    if (m_isCleaningSelection) return;
    // This exit comes before the flag and the suppress notification, so there is nothing to undo.
    if (!m_services.pasteboard) return showError(PlatformError::notAvailable(QStringLiteral("The clipboard")).description());
    m_isCleaningSelection = true;
    // The snapshot has to precede the capture, whose copy may overwrite the clipboard.
    const ClipboardSnapshot saved = ClipboardSnapshot::capture(*m_services.pasteboard);
    if (m_services.post) m_services.post(Notifications::clipboardMonitorSuppress);
    // The module may be destroyed before the capture reports back; the guarded pointer then turns
    // the callback into a no-op.
    QPointer<TextCleanupModule> self(this);
    SelectionCapture::capture(captureServices(), this, [self, saved](const SelectionCapture::Capture& capture) {
        if (self) self->selectionCaptured(capture, saved);
    });
}

void TextCleanupModule::selectionCaptured(const SelectionCapture::Capture& capture, const ClipboardSnapshot& saved) {
    Pasteboard& pasteboard = *m_services.pasteboard;
    if (capture.copyFailure) {
        showError(capture.copyFailure->description());
        return finishSelection();
    }
    // A terminal's selection is its primary selection; anywhere else the copy has to have changed the clipboard.
    // What the copy put there stays when it holds no text.
    const QString selected = capture.targetIsTerminal ? capture.primaryText
                             : capture.copied         ? pasteboard.plainText()
                                                      : QString();
    if (selected.isEmpty()) {
        showError(selectFirst);
        return finishSelection();
    }
    const TextCleanupResult result = TextCleanupEngine::clean(selected, m_services.rules ? m_services.rules() : TextCleanupConfig());
    // Composition to NFC is not counted, so text that it alone would alter also ends here and is
    // not pasted.
    if (!result.isDifferent()) {
        // In a terminal the text came from the primary selection, so the clipboard is put back
        // only after a copy elsewhere.
        if (!capture.targetIsTerminal) saved.replace(pasteboard);
        showSuccess(alreadyClean);
        return finishSelection();
    }
    pasteboard.setPlainText(result.text);
    // Read straight after our own write, this count later tells whether the clipboard still holds
    // our text.
    const qint64 pastedCount = pasteboard.changeCount();
    // When the paste fails, the clipboard and a terminal's primary selection go back at once,
    // without the delay.
    if (auto pasted = SelectionCapture::paste(captureServices(), capture, m_services.activationWaitMs); !pasted) {
        saved.replace(pasteboard);
        if (capture.targetIsTerminal) pasteboard.setPrimaryText(capture.savedPrimary);
        showError(pasted.error().description());
        return finishSelection();
    }
    QPointer<TextCleanupModule> self(this);
    // The target application reads the clipboard some time after the paste keystroke; restoring
    // too early could make it paste the old contents. The values are captured by copy because this
    // function has returned by then.
    QTimer::singleShot(m_services.restoreDelayMs, Qt::PreciseTimer, this, [self, capture, saved, pastedCount, result] {
        if (self) self->restoreAfterPaste(capture, saved, pastedCount, result);
    });
}

// Another program's write during the wait is kept: the user's earlier clipboard comes back only over our own text.
void TextCleanupModule::restoreAfterPaste(const SelectionCapture::Capture& capture, const ClipboardSnapshot& saved,
                                          qint64 pastedCount, const TextCleanupResult& result) {
    Pasteboard& pasteboard = *m_services.pasteboard;
    // If the count was 42 after our write and is 43 now, something else has written, and the
    // snapshot is dropped.
    if (pasteboard.changeCount() == pastedCount) saved.replace(pasteboard);
    // The primary selection is checked by its text instead: it is reset only while it equals the
    // cleaned result.
    if (capture.targetIsTerminal && pasteboard.primaryText() == result.text) pasteboard.setPrimaryText(capture.savedPrimary);
    report(result);
    finishSelection();
}

// Ends what cleanSelection() began: without it the flag would block later runs and the resume
// notification would never follow the suppress one.
void TextCleanupModule::finishSelection() {
    m_isCleaningSelection = false;
    if (m_services.post) m_services.post(Notifications::clipboardMonitorResume);
}

void TextCleanupModule::cleanClipboard() {
    const QString text = m_services.pasteboard ? m_services.pasteboard->plainText() : QString();
    // A missing pasteboard also yields empty text and returns here, so the pointer can be used
    // below without another check.
    if (text.isEmpty()) return showError(QStringLiteral("The clipboard has no text to clean"));
    const TextCleanupResult result = TextCleanupEngine::clean(text, m_services.rules ? m_services.rules() : TextCleanupConfig());
    if (!result.isDifferent()) return showSuccess(alreadyClean);
    m_services.pasteboard->setPlainText(result.text);
    report(result);
}

void TextCleanupModule::report(const TextCleanupResult& result) {
    // Only the count is logged, not the user's text.
    qCInfo(lcTextCleanup, "Cleaned text: %lld characters changed", static_cast<long long>(result.charactersChanged));
    showSuccess(reportText(result));
}

// Without a HUD the message is dropped and the clean-up itself goes on unaffected.
void TextCleanupModule::showError(const QString& message) {
    if (m_services.hud) m_services.hud->showError(message);
}

void TextCleanupModule::showSuccess(const QString& message) {
    if (m_services.hud) m_services.hud->showSuccess(message);
}
