/*
 * Ties the clipboard history to shortcuts, pasting and the monitor. activate loads the store and
 * starts the monitor only when that load reports back; deactivate stops it and saves.
 * handleShortcut works on the text of an id: a prefix picks the action and the rest names a number
 * or entries, which performPaste hands to the paste simulator. When the order is to be preserved,
 * performPaste also tells the monitor to pass over the clipboard changes that pasting makes.
 */
#include "ClipboardManager/ClipboardManagerModule.h"

#include "Paste/PasteKeystroke.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QPointer>

namespace {
// The closing dot of each prefix matters: without it "clipboard.paste" would also match the ids of
// pasteReverse and pasteMulti.
const QString directPastePrefix = QStringLiteral("clipboard.directPaste.");
const QString pasteReversePrefix = QStringLiteral("clipboard.pasteReverse.");
const QString pastePrefix = QStringLiteral("clipboard.paste.");
const QString pasteMultiPrefix = QStringLiteral("clipboard.pasteMulti.");
const QString pinPrefix = QStringLiteral("clipboard.pin.");
const QString deletePrefix = QStringLiteral("clipboard.delete.");
const QString togglePalette = QStringLiteral("clipboard.togglePalette");

constexpr auto digitKeyCodes = KeyCode::digits1to9;

// The last "."-separated piece as a decimal number.
std::optional<int> trailingNumber(const QString& id) {
    // "clipboard.directPaste.3" gives 3; a last piece that is not a number gives none.
    const QStringList pieces = id.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = pieces.last().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QUuid> uuid(const QString& text) {
    const QUuid id = QUuid::fromString(text);
    // fromString also takes the form with braces; the length of 36 admits only the bare one with
    // hyphens.
    if (id.isNull() || text.size() != 36) return std::nullopt;
    return id;
}
} // namespace

// baseFolder and restoreDelayMs keep their defaults.
ClipboardManagerModule::Services ClipboardManagerModule::Services::standard() {
    Services s;
    auto& registry = PlatformRegistry::shared();
    s.pasteboard = registry.get<Pasteboard>();
    s.keyPoster = registry.get<KeyPoster>();
    s.windows = registry.get<ActiveWindowInfo>();
    s.workspace = registry.get<Workspace>();
    return s;
}

// m_services is declared before m_store, so it is already filled when its baseFolder is read here.
ClipboardManagerModule::ClipboardManagerModule(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_store(m_services.baseFolder) {
    setEnabled(true);
    m_keystroke = std::make_unique<PasteKeystroke>(m_services.keyPoster, m_services.windows, m_services.pasteboard);
    PasteSimulator::Services paste;
    paste.pasteboard = m_services.pasteboard;
    // The callback holds a bare pointer. That works because m_keystroke is declared before
    // m_pasteSimulator and so is destroyed after it; keep that order.
    paste.postPasteKeystroke = [keystroke = m_keystroke.get()] { keystroke->post(); };
    paste.restoreDelayMs = m_services.restoreDelayMs;
    m_pasteSimulator = std::make_unique<PasteSimulator>(std::move(paste));
    applyLimits();
}

ClipboardManagerModule::~ClipboardManagerModule() {
    // Stops the watching while all members still exist. The monitor refers to m_store and is
    // declared after it, so it is destroyed first.
    if (m_monitor) m_monitor->stop();
}

void ClipboardManagerModule::apply(const ClipboardConfig& section) {
    m_config = section;
    applyLimits();
}

void ClipboardManagerModule::applyLimits() {
    // Clamped in 64 bits before the cast to int: 5,000,000,000 becomes 100,000 and does not wrap,
    // and -3 becomes 0.
    m_store.setLimits(int(std::clamp<qint64>(m_config.historySize, 0, 100000)),
                      int(std::clamp<qint64>(m_config.retentionDays, 0, 100000)));
}

// Made at first need and then kept across activations. Its constructor takes the current change
// count as seen, so what is on the clipboard at that moment is not recorded.
ClipboardMonitor& ClipboardManagerModule::ensureMonitor() {
    if (!m_monitor) {
        ClipboardMonitor::Services s;
        s.pasteboard = m_services.pasteboard;
        s.workspace = m_services.workspace;
        // The lambda shares ownership of `windows`. Without that service the callback stays empty,
        // and the monitor then names the active application as the source.
        if (auto windows = m_services.windows) s.clipboardOwnerWindow = [windows] { return windows->clipboardOwnerWindow(); };
        s.excludedApps = [this] { return m_config.excludedApps; }; // the monitor ends with this module
        // Pictures are made as copies arrive, so the palette's rows have them when it opens.
        s.recorded = [this](const ClipboardEntry& entry) { prepareThumbnails({entry}); };
        m_monitor = std::make_unique<ClipboardMonitor>(m_store, std::move(s));
    }
    return *m_monitor;
}

// The monitor polls once the history on disk has been applied, so no copy is lost to the load replacing the list.
void ClipboardManagerModule::activate() {
    applyLimits();
    // Each activation and deactivation takes a new number, so a late load cannot start the monitor
    // of a module that was switched off. If activate makes it 1 and deactivate 2 before the load
    // ends, the callback still carries 1 and does nothing.
    const int activation = ++m_activation;
    QPointer<ClipboardManagerModule> self = this;
    m_store.loadFromDisk([self, activation] {
        if (!self || self->m_activation != activation) return;
        self->ensureMonitor().start();
        self->prepareThumbnails(self->m_store.entries());
    });
    m_store.startAutoSave(autoSaveIntervalMs);
    m_thumbnailCache.warmUp(m_store.entries());
}

void ClipboardManagerModule::prepareThumbnails(const QList<ClipboardEntry>& entries) {
    QPointer<ClipboardManagerModule> self = this;
    auto ready = [self](bool stored) {
        // The pictures may arrive after the module is gone, hence the guarded pointer; a run that
        // stored nothing new does not disturb the palette.
        if (stored && self && self->onFileThumbnailsReady) self->onFileThumbnailsReady();
    };
    m_thumbnailCache.generateImageThumbnails(entries, ready);
    m_thumbnailCache.generateFileThumbnails(entries, ready);
}

void ClipboardManagerModule::deactivate() {
    // Must change even if no monitor exists yet, because a load may still be under way that would
    // start one.
    ++m_activation;
    // Stopped before the save, so that no new look at the clipboard begins once the history is
    // written.
    if (m_monitor) m_monitor->stop();
    m_store.saveToDisk();
    m_store.stopAutoSave();
}

// Declares 19 bindings: the palette and two sets of nine digits. The other ids that handleShortcut
// knows have no key here, since they carry entry ids.
QList<ShortcutBinding> ClipboardManagerModule::registerShortcuts() {
    QList<ShortcutBinding> bindings;
    bindings.append({togglePalette, moduleId, QStringLiteral("Toggle Clipboard Palette"), KeyCode::v,
                     ModifierSet::command | ModifierSet::shift, ModifierMatchStrategy::sideAgnostic});
    for (int n = 1; n <= 9; ++n)
        bindings.append({directPastePrefix + QString::number(n), moduleId, QStringLiteral("Paste Entry #%1").arg(n),
                         digitKeyCodes[n - 1], ModifierSet::control | ModifierSet::shift,
                         ModifierMatchStrategy::sideAgnostic});
    for (int n = 1; n <= 9; ++n)
        bindings.append({pasteReversePrefix + QString::number(n), moduleId,
                         QStringLiteral("Paste Last %1 Entries (Oldest First)").arg(n), digitKeyCodes[n - 1],
                         ModifierSet::control | ModifierSet::option | ModifierSet::shift,
                         ModifierMatchStrategy::sideAgnostic});
    return bindings;
}

void ClipboardManagerModule::handleShortcut(const QString& id) {
    // The delayed pastes below run later, when the module may be gone, so they check this pointer
    // first.
    QPointer<ClipboardManagerModule> self = this;
    if (id.startsWith(directPastePrefix)) {
        const auto n = trailingNumber(id);
        if (!n) return;
        if (auto entry = m_store.recentEntry(*n)) performPaste({*entry});
    } else if (id.startsWith(pasteReversePrefix)) {
        const auto n = trailingNumber(id);
        if (!n || *n < 1 || *n > 9) return;
        QList<ClipboardEntry> chosen;
        // The list runs newest first and pinned entries do not count. With unpinned C, B, A and n
        // = 2, C and then B are put in front, giving B, C. If there are fewer than n, all of them
        // are pasted.
        for (const ClipboardEntry& e : m_store.entries()) {
            if (e.isPinned) continue;
            chosen.prepend(e); // oldest first
            if (chosen.size() == *n) break;
        }
        if (!chosen.isEmpty()) performPaste(chosen);
    } else if (id.startsWith(pastePrefix)) {
        const auto entryId = uuid(id.mid(pastePrefix.size()));
        if (!entryId) return;
        // Looked up now and carried as a copy, so the paste still works if the entry is removed
        // while the window closes.
        const auto entry = m_store.entry(*entryId);
        if (!entry) return;
        m_pasteSimulator->afterKeyWindowCloses([self, entry] {
            if (self) self->performPaste({*entry});
        });
    } else if (id.startsWith(pasteMultiPrefix)) {
        QList<ClipboardEntry> chosen;
        // Entries keep the order in which the id lists them; malformed and unknown ids are dropped
        // without stopping the rest.
        for (const QString& piece : id.mid(pasteMultiPrefix.size()).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const auto entryId = uuid(piece))
                if (const auto entry = m_store.entry(*entryId)) chosen.append(*entry);
        if (chosen.isEmpty()) return;
        m_pasteSimulator->afterKeyWindowCloses([self, chosen] {
            if (self) self->performPaste(chosen);
        });
    } else if (id.startsWith(pinPrefix)) {
        if (const auto entryId = uuid(id.mid(pinPrefix.size()))) m_store.togglePin(*entryId);
    } else if (id.startsWith(deletePrefix)) {
        if (const auto entryId = uuid(id.mid(deletePrefix.size()))) {
            m_store.remove(*entryId);
            // The cache is separate from the store, so the picture has to be dropped along with
            // the entry.
            m_thumbnailCache.evict(*entryId);
        }
    } else if (id == togglePalette) {
        if (onToggleClipboardPalette) onToggleClipboardPalette();
    }
}

// With the order preserved, neither the pasted entry nor the restored clipboard is recorded; otherwise the monitor
// records what the paste left, and the pasted entry moves to the front.
void ClipboardManagerModule::performPaste(const QList<ClipboardEntry>& entries) {
    const bool preserveOrder = m_config.preserveOrderOnPaste;
    std::function<void()> settled;
    if (preserveOrder) {
        QPointer<ClipboardManagerModule> self = this;
        // Uses the monitor only if there is one by then; one made later syncs in its own
        // constructor.
        settled = [self] {
            if (self && self->m_monitor) self->m_monitor->syncChangeCount();
        };
    }
    m_pasteSimulator->pasteMultiple(entries, pasteDelayMs, preserveOrder, settled);
    // Covers what pasteMultiple wrote before returning, while `settled` covers changes after that.
    // Both are needed, or a poll in between would record our own write.
    if (preserveOrder) ensureMonitor().syncChangeCount();
}

std::optional<QByteArray> ClipboardManagerModule::fullImageData(const QUuid& id) const {
    const auto entry = m_store.entry(id);
    if (!entry || entry->contentType != ClipboardContentType::image) return std::nullopt;
    // For an entry kept in a blob this reads the file, and an unreadable file gives an empty
    // array, not none.
    return entry->data();
}
