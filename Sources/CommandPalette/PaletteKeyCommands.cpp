#include "CommandPalette/PaletteKeyCommands.h"

#include "CommandPalette/ClipboardActions.h"
#include "CommandPalette/PaletteContentView.h"
#include "CommandPalette/PaletteSubView.h"
#include "CommandPalette/PaletteViewModel.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcKeys, "com.quorlin.CommandPalette.PalettePanel")

const QString PaletteKeyCommands::googleSearchTemplate = QStringLiteral("https://www.google.com/search?q={query}");

namespace {

constexpr Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QVariantMap executed(const QString& moduleId, const QString& actionId) {
    return {{QStringLiteral("moduleId"), moduleId}, {QStringLiteral("actionId"), actionId}};
}

std::optional<QString> entryId(const CommandItem& item) {
    if (!item.detailMetadata || !item.detailMetadata->contains(QStringLiteral("entryId"))) return std::nullopt;
    return item.detailMetadata->value(QStringLiteral("entryId"));
}

} // namespace

PaletteKeyCommands::PaletteKeyCommands(PaletteViewModel& model, Environment environment)
    : m_model(model), m_env(std::move(environment)) {}

bool PaletteKeyCommands::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers mods = modifiers & relevant;
    const QString query = m_model.searchText();
    const QString trimmed = query.trimmed();
    const bool none = mods == Qt::NoModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    const bool altAlone = mods == Qt::AltModifier;
    const bool shiftAlone = mods == Qt::ShiftModifier;
    const bool viewWithField = m_model.subView() && m_model.subView()->hasField();
    const PaletteModeKeys modeKeys{m_env.dismiss, m_env.showSuccess, [this](const QString& moduleId, const QString& actionId) {
                                       m_env.postExecuted(executed(moduleId, actionId));
                                   }};

    if (key == Qt::Key_Tab && none) {
        if (PaletteSubView* view = m_model.subView()) {
            if (view->closesOnTab()) m_model.closeSubView(); // back to the list it came from
        } else {
            m_model.tabAutocomplete();
        }
        return true;
    }
    if (key == Qt::Key_Slash && ctrlAlone) {
        m_model.showShortcutHelp = !m_model.showShortcutHelp;
        Q_EMIT m_model.changed();
        return true;
    }
    if (const auto mode = m_model.activeFilterMode(); mode && isReturn(key) && !trimmed.isEmpty()) {
        PaletteModeProvider* provider = m_model.modeProvider(*mode);
        if (provider && provider->runTypedText(m_model, trimmed, mods, modeKeys)) return true;
    }
    bool skipToDelete = false;
    if (isReturn(key) && altAlone) {
        const auto row = m_model.selectedItem();
        if (row && row->alternateActionId) {
            if (const auto item = m_model.executeSelected()) {
                m_env.postExecuted(executed(item->moduleId, *row->alternateActionId));
                m_env.dismiss();
            }
            return true;
        }
        skipToDelete = true;
    }
    if (!skipToDelete && isReturn(key) && shiftAlone) {
        if (m_model.acceptCalculatorAnswer()) return true;
        if (!m_model.isAIChatMode() && !m_model.openWithFilePath() && !viewWithField && !trimmed.isEmpty()) {
            WebSearchSite google;
            google.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            google.trigger = QStringLiteral("google");
            google.displayName = QStringLiteral("Google");
            google.iconName = QStringLiteral("magnifyingglass");
            google.urlTemplate = googleSearchTemplate;
            if (auto url = google.url(trimmed)) m_env.openURL(*url);
            m_env.dismiss();
            return true;
        }
        skipToDelete = true;
    }
    // Without a provider the chat opens all the same and says so.
    if (!skipToDelete && isReturn(key) && ctrlAlone && !m_model.isAIChatMode() && !m_model.openWithFilePath() &&
        !viewWithField && !trimmed.isEmpty()) {
        m_model.setActiveFilterMode(std::nullopt);
        m_model.setSearchText(QString());
        m_model.enterAIChatMode(trimmed);
        return true;
    }
    if (key == Qt::Key_Backspace && none && query.isEmpty()) {
        if (m_model.folderScopePath()) {
            m_model.exitFolderScope();
            return true;
        }
        if (m_model.activeFilterMode()) {
            m_model.exitFilterMode();
            return true;
        }
        for (PaletteModeProvider* provider : m_model.modeProviders())
            if (provider->backspaceOnEmptyField(modeKeys)) return true;
    }
    if (m_model.openWithFilePath() && handleOpenWithKey(key)) return true;
    return handleFolderDrillDownKey(key, mods) || handleFileActionKey(key, mods) || handleClipboardActionKey(key, mods);
}

bool PaletteKeyCommands::handleOpenWithKey(int key) {
    if (key == Qt::Key_Escape) {
        m_model.exitOpenWith();
        return true;
    }
    if (key == Qt::Key_Up) {
        m_model.openWithSelectedIndex = std::max(m_model.openWithSelectedIndex - 1, 0);
        Q_EMIT m_model.changed();
        return true;
    }
    if (key == Qt::Key_Down) {
        const auto apps = m_model.filteredOpenWithApps();
        if (apps.isEmpty()) return false;
        m_model.openWithSelectedIndex = std::min(m_model.openWithSelectedIndex + 1, int(apps.size()) - 1);
        Q_EMIT m_model.changed();
        return true;
    }
    return false;
}

bool PaletteKeyCommands::handleFolderDrillDownKey(int key, Qt::KeyboardModifiers mods) {
    if (m_model.activeFilterMode() != FilterMode::file()) return false;
    if (key == Qt::Key_Up && mods == Qt::ControlModifier && m_model.folderScopePath()) {
        m_model.exitFolderScope();
        return true;
    }
    if (key == Qt::Key_Backspace && m_model.folderScopePath()) {
        QString q = m_model.searchText();
        while (!q.isEmpty() && (q.front() == u' ' || q.front() == u'\t')) q.remove(0, 1);
        while (!q.isEmpty() && (q.back() == u' ' || q.back() == u'\t')) q.chop(1);
        if (q.isEmpty()) {
            m_model.exitFolderScope();
            return true;
        }
    }
    if (isReturn(key) && mods == Qt::ShiftModifier) {
        const auto item = m_model.selectedItem();
        if (item && item->filePath && m_env.isFolder && m_env.isFolder(*item->filePath)) {
            m_model.drillIntoFolder(*item->filePath);
            return true;
        }
    }
    return false;
}

void PaletteKeyCommands::refreshFileResults() {
    if (m_model.activeFilterMode() != FilterMode::file()) return;
    m_model.refreshFileSearch();
}

bool PaletteKeyCommands::handleFileActionKey(int key, Qt::KeyboardModifiers mods) {
    const auto item = m_model.selectedItem();
    if (!item || !item->filePath) return false;
    const QString path = *item->filePath;
    // The general search lists files too: their preview works there as well.
    if (!m_model.activeFilterMode() && key == Qt::Key_Y && mods == Qt::ControlModifier) {
        if (m_env.quickLookFile) m_env.quickLookFile(path);
        return true;
    }
    if (m_model.activeFilterMode() != FilterMode::file()) return false;
    auto actions = m_model.fileActions;
    const auto C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    auto is = [&](int k, Qt::KeyboardModifiers m) { return key == k && mods == m; };
    if (is(Qt::Key_Y, C)) {
        if (m_env.quickLookFile) m_env.quickLookFile(path);
    } else if (is(Qt::Key_O, C)) {
        m_model.enterOpenWith(path);
    } else if (is(Qt::Key_C, C | S)) {
        if (actions) actions->copyFile(path);
        m_env.dismiss();
    } else if (is(Qt::Key_N, C | A)) {
        m_env.copyText(QFileInfo(path).fileName());
        m_env.dismiss();
    } else if (is(Qt::Key_C, C | A)) {
        m_env.copyText(path);
        m_env.dismiss();
    } else if (is(Qt::Key_F, C | S)) {
        if (actions) actions->reveal(path);
        m_env.dismiss();
    } else if (is(Qt::Key_Period, C)) {
        if (actions) actions->openInTerminal(path);
        m_env.dismiss();
    } else if (is(Qt::Key_F, C | A | S)) {
        if (m_env.openFolder) m_env.openFolder(QFileInfo(path).absolutePath());
        m_env.dismiss();
    } else if (is(Qt::Key_D, C)) {
        if (actions)
            if (auto copy = actions->duplicate(path)) actions->insertIntoIndex(*copy);
        refreshFileResults();
    } else if (is(Qt::Key_X, C | A)) {
        if (actions && actions->moveToTrash(path)) actions->removeFromIndex(path);
        refreshFileResults();
    } else if (is(Qt::Key_T, C | A)) {
        m_model.showFileDetails = !m_model.showFileDetails;
        Q_EMIT m_model.changed();
    } else if (is(Qt::Key_I, C)) {
        if (actions) actions->showInfo(path);
        m_env.dismiss();
    } else if (is(Qt::Key_M, C | S) || is(Qt::Key_M, C)) {
        const bool copy = mods == (C | S);
        m_env.dismiss();
        if (actions && m_env.later)
            m_env.later(150, [actions, path, copy] { copy ? actions->copyTo(path) : actions->moveTo(path); });
    } else {
        return false;
    }
    return true;
}

bool PaletteKeyCommands::handleClipboardActionKey(int key, Qt::KeyboardModifiers mods) {
    const auto item = m_model.selectedItem();
    if (m_model.activeFilterMode() != FilterMode::clipboard() || !item) return false;
    const auto C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    const auto entry = entryId(*item);
    if (key == Qt::Key_X && mods == (C | A)) {
        if (!entry) return false;
        m_env.postExecuted(executed(item->moduleId, QStringLiteral("clipboard.delete.") + *entry));
        if (m_model.selectedIndex() >= m_model.results().size() - 1) m_model.setSelectedIndex(std::max(m_model.selectedIndex() - 1, 0));
        if (m_model.onRefreshItems) m_model.onRefreshItems();
        return true;
    }
    if (key == Qt::Key_C && mods == (C | S)) {
        ClipboardActions::copyToClipboard(*item, m_model.fullImageDataProvider);
        m_env.dismiss();
        return true;
    }
    if (key == Qt::Key_Y && mods == C) {
        if (entry && m_model.fullImageDataProvider)
            if (auto data = m_model.fullImageDataProvider(*entry); data && m_env.quickLookImage) m_env.quickLookImage(*data);
        return true;
    }
    if (key == Qt::Key_T && mods == (C | A)) {
        m_model.showClipboardDetails = !m_model.showClipboardDetails;
        Q_EMIT m_model.changed();
        return true;
    }
    if (key == Qt::Key_P && mods == (C | S)) {
        if (!entry) return false;
        m_env.postExecuted(executed(item->moduleId, QStringLiteral("clipboard.pin.") + *entry));
        if (m_model.onRefreshItems) m_model.onRefreshItems();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_env.isQuickLookVisible && m_env.isQuickLookVisible()) {
            m_env.closeQuickLook();
            return true;
        }
        if (m_model.isMultiSelectActive()) {
            m_model.clearMultiSelect();
            return true;
        }
    }
    return false;
}

void PaletteKeyCommands::cancelOperation(int key, Qt::KeyboardModifiers modifiers) {
    qCDebug(lcKeys).noquote() << QStringLiteral("[Quorlin] cancelOperation keyCode=%1 flags=%2").arg(key).arg(int(modifiers & relevant));
    const auto item = m_model.selectedItem();
    if (key == Qt::Key_Period && m_model.activeFilterMode() == FilterMode::file() && item && item->filePath) {
        if (m_model.fileActions) m_model.fileActions->openInTerminal(*item->filePath);
        m_env.dismiss();
        return;
    }
    if (m_env.isQuickLookVisible && m_env.isQuickLookVisible()) {
        m_env.closeQuickLook();
        return;
    }
    PaletteContentView::handleEscapeKey(m_model, m_env.dismiss);
}
