#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "HaldenCore/Services/ClipboardSnapshot.h"
#include "Platform/SelectionCapture.h"
#include "WritingTools/TextCleanupEngine.h"

#include <QObject>

#include <functional>
#include <memory>

class ActiveWindowInfo;
class HaldenHUD;
class KeyPoster;
class Pasteboard;

// Cleans the text selected in the focused window in place (copy, clean, paste, give the clipboard back), or the
// text on the clipboard. The clipboard history is told to ignore the selection path's writes; the clipboard path
// is an ordinary copy. Outcomes go to the heads-up display. Main thread.
class TextCleanupModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("textCleanup");
    static inline const QString cleanSelectionActionId = QStringLiteral("textCleanup.cleanSelection");
    static inline const QString cleanClipboardActionId = QStringLiteral("textCleanup.cleanClipboard");

    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeyPoster> keyPoster;
        std::shared_ptr<ActiveWindowInfo> windows; // none: every window is an ordinary one
        std::function<bool(const ActiveWindow&)> isTerminal;
        std::function<TextCleanupConfig()> rules; // read at the moment of each clean-up
        HaldenHUD* hud = nullptr;
        std::function<void(const QString& notification)> post;
        int copyWaitMs = 500;
        int copyPollMs = 20;
        int restoreDelayMs = 400;
        int activationWaitMs = 300;
        // The platform's clipboard, key poster and windows, the stored rules, the shared display and notifications.
        static Services standard();
    };

    explicit TextCleanupModule(Services services = Services::standard(), QObject* parent = nullptr);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Text Cleanup"); }
    void activate() override {}
    void deactivate() override {}
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // Starts a clean-up of the selection; a press while one runs is ignored.
    void cleanSelection();
    // Cleans the clipboard's text at once.
    void cleanClipboard();
    bool isCleaningSelection() const { return m_isCleaningSelection; }

    // "Fixed 3 characters: quotes, spaces".
    static QString reportText(const TextCleanupResult& result);

private:
    void selectionCaptured(const SelectionCapture::Capture& capture, const ClipboardSnapshot& saved);
    void restoreAfterPaste(const SelectionCapture::Capture& capture, const ClipboardSnapshot& saved, qint64 pastedCount,
                           const TextCleanupResult& result);
    // Ends a selection clean-up: the module is free and the clipboard history listens again.
    void finishSelection();
    void report(const TextCleanupResult& result);
    void showError(const QString& message);
    void showSuccess(const QString& message);
    SelectionCapture::Services captureServices() const;

    Services m_services;
    bool m_isCleaningSelection = false;
};
