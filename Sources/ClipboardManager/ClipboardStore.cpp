#include "ClipboardManager/ClipboardStore.h"

#include "ClipboardManager/ClipboardHistoryFile.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/RTFText.h"
#include "HaldenCore/HUD/HaldenHUD.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClipboardStore, "com.quorlin.ClipboardManager.ClipboardStore")

ClipboardStore::ClipboardStore(std::optional<QString> baseFolder, QObject* parent)
    : QObject(parent), m_baseFolder(std::move(baseFolder)) {
    m_fileWork.setMaxThreadCount(1);
    m_fileWork.setExpiryTimeout(-1);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        applyRetention();
        saveToDisk();
    });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &ClipboardStore::saveToDisk);
    // The save started at quit ends before the process does.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ClipboardStore::waitForFileWork);
}

ClipboardStore::~ClipboardStore() { m_fileWork.waitForDone(); }

QString ClipboardStore::historyFilePath() const {
    const QString base = m_baseFolder ? *m_baseFolder : AppPaths::applicationFolder();
    return QDir(base).filePath(ClipboardHistoryFile::historyFileName);
}

QString ClipboardStore::blobFolderPath() const {
    const QString base = m_baseFolder ? *m_baseFolder : AppPaths::applicationFolder();
    return QDir(base).filePath(ClipboardHistoryFile::blobFolderName);
}

void ClipboardStore::setLimits(int historySize, int retentionDays) {
    m_historySize = std::clamp(historySize, 100, 2000);
    m_retentionDays = std::clamp(retentionDays, 1, 365);
}

bool ClipboardStore::add(const ClipboardEntry& entry) {
    const auto twin = std::find_if(m_entries.begin(), m_entries.end(), [&](const ClipboardEntry& e) {
        return e.contentType == entry.contentType && e.dataHash == entry.dataHash;
    });
    if (twin != m_entries.end()) {
        m_entries.erase(twin);
        m_entries.prepend(entry);
        m_isDirty = true;
        return false;
    }
    m_entries.prepend(entry);
    trim();
    m_isDirty = true;
    return true;
}

// Oldest unpinned entries go first; pinned ones keep their places, even past the limit.
void ClipboardStore::trim() {
    qsizetype last = m_entries.size() - 1;
    while (m_entries.size() > m_historySize) {
        while (last >= 0 && m_entries[last].isPinned) --last;
        if (last < 0) return;
        m_entries.removeAt(last--);
    }
}

bool ClipboardStore::applyRetention(const QDateTime& now) {
    const QDateTime cutOff = now.addDays(-m_retentionDays);
    const qsizetype removed = m_entries.removeIf([&](const ClipboardEntry& e) { return !e.isPinned && e.createdAt < cutOff; });
    if (removed > 0) m_isDirty = true;
    return removed > 0;
}

std::optional<ClipboardEntry> ClipboardStore::recentEntry(int n) const {
    if (n < 1) return std::nullopt;
    for (const ClipboardEntry& e : m_entries)
        if (!e.isPinned && --n == 0) return e;
    return std::nullopt;
}

std::optional<QString> ClipboardStore::newestText() const {
    for (const ClipboardEntry& e : m_entries) {
        if (e.contentType == ClipboardContentType::richText) return RTFText::plainText(e.data());
        if (e.contentType == ClipboardContentType::plainText) return ClipboardContent::utf8Text(e.data());
    }
    return std::nullopt;
}

QList<ClipboardEntry> ClipboardStore::pinnedEntries() const {
    QList<ClipboardEntry> pinned;
    for (const ClipboardEntry& e : m_entries)
        if (e.isPinned) pinned.append(e);
    return pinned;
}

std::optional<ClipboardEntry> ClipboardStore::entry(const QUuid& id) const {
    for (const ClipboardEntry& e : m_entries)
        if (e.id == id) return e;
    return std::nullopt;
}

void ClipboardStore::togglePin(const QUuid& id) {
    for (ClipboardEntry& e : m_entries) {
        if (e.id != id) continue;
        e.isPinned = !e.isPinned;
        return markChangedAndSave();
    }
}

void ClipboardStore::toggleFavorite(const QUuid& id) {
    for (ClipboardEntry& e : m_entries) {
        if (e.id != id) continue;
        e.isFavorite = !e.isFavorite;
        return markChangedAndSave();
    }
}

void ClipboardStore::remove(const QUuid& id) {
    m_entries.removeIf([&](const ClipboardEntry& e) { return e.id == id; });
    markChangedAndSave();
}

void ClipboardStore::clear() {
    m_entries.removeIf([](const ClipboardEntry& e) { return !e.isPinned; });
    markChangedAndSave();
}

void ClipboardStore::markChangedAndSave() {
    m_isDirty = true;
    saveToDisk();
}

void ClipboardStore::startAutoSave(int intervalMs) {
    m_saveTimer.stop();
    m_saveTimer.start(intervalMs);
}

void ClipboardStore::stopAutoSave() { m_saveTimer.stop(); }

void ClipboardStore::saveToDisk() {
    if (!m_isDirty || m_loadPending) return;
    m_isDirty = false;
    const QList<ClipboardEntry> snapshot = m_entries;
    const QString history = historyFilePath();
    const QString blobs = blobFolderPath();
    ++m_pendingSaves;
    QPointer<ClipboardStore> self = this;
    m_fileWork.start([self, snapshot, history, blobs] {
        QSet<QUuid> stored;
        const bool ok = ClipboardHistoryFile::save(snapshot, history, blobs, &stored);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, ok, stored] { if (self) self->finishSave(!ok, stored); },
            Qt::QueuedConnection);
    });
}

void ClipboardStore::finishSave(bool failed, const QSet<QUuid>& stored) {
    if (failed && m_pendingSaves == 1) { // no later save takes the list: this one is tried again
        m_isDirty = true;
        m_retryTimer.start();
    }
    --m_pendingSaves;
    noteSaveOutcome(failed);
    // Bytes now in their blob files leave memory; they are read from there when used.
    const QString folder = blobFolderPath();
    for (ClipboardEntry& e : m_entries) {
        if (e.holdsBytes() && stored.contains(e.id))
            e.keepBytesIn(QDir(folder).filePath(ClipboardHistoryFile::blobName(e.id)));
    }
}

// A failure is logged and told once, and again only after a save has worked in between (the retries fail alike).
void ClipboardStore::noteSaveOutcome(bool failed) {
    if (!failed) {
        m_saveFailureTold = false;
        return;
    }
    if (m_saveFailureTold) return;
    m_saveFailureTold = true;
    qCWarning(lcClipboardStore, "Could not save the clipboard history to %s", qUtf8Printable(historyFilePath()));
    (hud ? *hud : HaldenHUD::shared()).showError(saveFailureMessage);
}

void ClipboardStore::loadFromDisk(std::function<void()> onApplied) {
    m_loadPending = true;
    const QString history = historyFilePath();
    const QString blobs = blobFolderPath();
    QPointer<ClipboardStore> self = this;
    m_fileWork.start([self, history, blobs, onApplied] {
        auto loaded = std::make_shared<std::optional<ClipboardHistoryFile::Loaded>>(ClipboardHistoryFile::load(history, blobs));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, loaded, onApplied] {
                if (!self) return;
                self->m_loadPending = false;
                if (*loaded && !(*loaded)->unreadableDocument) {
                    self->m_entries = (*loaded)->entries;
                    self->m_lastSkippedRecords = (*loaded)->skippedRecords;
                    self->m_isDirty = (*loaded)->needsRepair;
                    self->applyRetention();
                    if (self->m_isDirty) self->saveToDisk();
                } else if (*loaded) {
                    self->m_lastSkippedRecords = -1;
                }
                if (onApplied) onApplied();
            },
            Qt::QueuedConnection);
    });
}

void ClipboardStore::waitForFileWork() {
    m_fileWork.waitForDone();
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}
