#include "Paste/PasteKeystroke.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/Terminals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPasteKeystroke, "com.quorlin.ClipboardManager.PasteKeystroke")

namespace {
// The primary selection lent to terminal pastes, shared by every instance (history and Downloads pastes).
struct PrimaryLease {
    std::optional<QString> saved; // the user's own, while ours is in it
    QString written;
    quint64 generation = 0;
};
PrimaryLease& lease() {
    static PrimaryLease shared;
    return shared;
}
} // namespace

PasteKeystroke::PasteKeystroke(std::shared_ptr<KeyPoster> keyPoster, std::shared_ptr<ActiveWindowInfo> windows,
                               std::shared_ptr<Pasteboard> pasteboard, QObject* parent)
    : QObject(parent), m_keyPoster(std::move(keyPoster)), m_windows(std::move(windows)),
      m_pasteboard(std::move(pasteboard)) {
    if (!m_windows) return;
    noteActiveWindow();
    (void)m_windows->observeActivation(this, [this](std::optional<FrontmostApplication>) { noteActiveWindow(); });
}

PasteKeystroke::~PasteKeystroke() {
    if (m_restoreDue) restorePrimary(m_restoreDue);
}

// The active window is read once and then asked whose it is: read twice, the focus could move to our window in
// between, and ours was noted as the one to return to.
void PasteKeystroke::noteActiveWindow() {
    const auto active = m_windows->activeWindow();
    if (!active || !*active) return;
    const quint64 window = (*active)->id;
    if (m_windows->windowProcess(window) == QCoreApplication::applicationPid()) return;
    m_lastForeignWindow = window;
}

bool PasteKeystroke::ownWindowIsActive() {
    const auto front = m_windows->frontmostApplication();
    return front && *front && (*front)->pid == QCoreApplication::applicationPid();
}

bool PasteKeystroke::terminalIsActive() {
    if (!m_windows || !m_pasteboard) return false;
    const auto active = m_windows->activeWindow();
    return active && *active && Terminals::isTerminal(**active);
}

void PasteKeystroke::post() {
    if (m_windows && m_lastForeignWindow && ownWindowIsActive())
        (void)m_windows->activateWindow(*m_lastForeignWindow, activationWaitMs);
    ++m_posted;
    if (!m_keyPoster) return;
    if (terminalIsActive()) return pasteIntoTerminal();
    (void)m_keyPoster->postExactKeyStroke(KeyCode::v, controlBits);
}

void PasteKeystroke::pasteIntoTerminal() {
    const QString text = terminalText(*m_pasteboard);
    if (text.isEmpty()) {
        qCInfo(lcPasteKeystroke, "Nothing a terminal can paste");
        return;
    }
    PrimaryLease& l = lease();
    if (!l.saved) l.saved = m_pasteboard->primaryText();
    m_pasteboard->setPrimaryText(text);
    l.written = text;
    m_restoreDue = ++l.generation;
    (void)m_keyPoster->postExactKeyStroke(keyInsert, shiftBits);
    QTimer::singleShot(primaryRestoreDelayMs, this, [this, generation = m_restoreDue] { restorePrimary(generation); });
}

// Only the latest paste gives the selection back, and only while ours is still in it.
void PasteKeystroke::restorePrimary(quint64 generation) {
    if (generation == m_restoreDue) m_restoreDue = 0;
    PrimaryLease& l = lease();
    if (generation != l.generation) return;
    const auto saved = std::exchange(l.saved, std::nullopt);
    if (saved && m_pasteboard->primaryText() == l.written) m_pasteboard->setPrimaryText(*saved);
}

QString PasteKeystroke::terminalText(Pasteboard& pasteboard) {
    // Files: their paths, quoted where the shell would split or expand them.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    QStringList words;
    for (const QByteArray& line : pasteboard.data(QStringLiteral("text/uri-list")).split('\n')) {
        const QUrl url(QString::fromUtf8(line.trimmed()));
        if (!url.isLocalFile()) continue;
        QString path = url.toLocalFile();
        if (!plain.match(path).hasMatch())
            path = QLatin1Char('\'') + path.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        words.append(path);
    }
    return words.isEmpty() ? pasteboard.plainText() : words.join(QLatin1Char(' '));
}
