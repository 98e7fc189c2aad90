#include "ClipboardManager/PasteKeystroke.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"

#include <QCoreApplication>

PasteKeystroke::PasteKeystroke(std::shared_ptr<KeyPoster> keyPoster, std::shared_ptr<ActiveWindowInfo> windows,
                               QObject* parent)
    : QObject(parent), m_keyPoster(std::move(keyPoster)), m_windows(std::move(windows)) {
    if (!m_windows) return;
    noteActiveWindow();
    (void)m_windows->observeActivation(this, [this](std::optional<FrontmostApplication>) { noteActiveWindow(); });
}

void PasteKeystroke::noteActiveWindow() {
    if (ownWindowIsActive()) return;
    const auto active = m_windows->activeWindow();
    if (active && *active) m_lastForeignWindow = (*active)->id;
}

bool PasteKeystroke::ownWindowIsActive() {
    const auto front = m_windows->frontmostApplication();
    return front && *front && (*front)->pid == QCoreApplication::applicationPid();
}

void PasteKeystroke::post() {
    if (m_windows && m_lastForeignWindow && ownWindowIsActive())
        (void)m_windows->activateWindow(*m_lastForeignWindow, activationWaitMs);
    ++m_posted;
    if (m_keyPoster) (void)m_keyPoster->postExactKeyStroke(KeyCode::v, controlBits);
}
