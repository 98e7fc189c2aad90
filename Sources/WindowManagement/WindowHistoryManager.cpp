/*
 * Keeps a bounded stack of earlier frames per window and hands back the newest or the one below
 * it.
 */
#include "WindowManagement/WindowHistoryManager.h"

void WindowHistoryManager::push(const QRectF& frame, const WindowIdentifier& window) {
    QList<QRectF>& stack = m_stacks[window];
    stack.append(frame);
    // An eleventh frame pushes out the oldest.
    if (stack.size() > maxDepth) stack.removeFirst();
}

std::optional<QRectF> WindowHistoryManager::pop(const WindowIdentifier& window) {
    const auto it = m_stacks.find(window);
    // A stack emptied by pops stays in the hash, hence both tests.
    if (it == m_stacks.end() || it->isEmpty()) return std::nullopt;
    return it->takeLast();
}

std::optional<QRectF> WindowHistoryManager::frameBeforeLast(const WindowIdentifier& window) const {
    const auto it = m_stacks.constFind(window);
    if (it == m_stacks.cend() || it->size() < 2) return std::nullopt;
    return it->at(it->size() - 2);
}
