#pragma once

#include "TaskIntegration/Panel/TaskOverlayState.h"
#include "TaskIntegration/Panel/VaultLookup.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

// The opened task: the reader (facts, notes, links, actions) or, while editing, the editor with its Cancel and
// Save bar (Ctrl+S). `changed` asks the view to rebuild after a state change.
QWidget* makeTaskReader(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        std::function<void()> beginTextEntry, const VaultLookup& vaults, QWidget* parent);
QWidget* makeTaskEditor(TaskOverlayState& state, const QuorlinTask& task, std::function<void()> changed,
                        QWidget* parent);

// The file behind an "obsidian://open" link when it lies inside its vault and exists; none otherwise.
std::optional<QUrl> noteFile(const QUrl& url, const VaultLookup& vaults);

// The title of a link row: an Obsidian note's name (or "Obsidian note"), a web link's host.
QString linkTitle(const QUrl& url);

// The reader's fact texts.
QString reminderFactText(qint64 days);
QString sourceFactText(const QString& source); // empty: no row
