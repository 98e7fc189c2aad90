#pragma once

#include "ClipboardManager/ClipboardMonitor.h"
#include "ClipboardManager/ClipboardStore.h"
#include "Paste/PasteSimulator.h"
#include "ClipboardManager/ThumbnailCache.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/ClipboardConfig.h"

#include <QHash>
#include <QLocale>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ActiveWindowInfo;
class KeyPoster;
class PasteKeystroke;
class Pasteboard;
class Workspace;

// The clipboard history's feature module: owns the store, the monitor and the thumbnail cache, loads and saves the
// history around its activation, declares the paste shortcuts, runs every clipboard action (shortcut or palette)
// and lists the history in the palette. Main thread.
class ClipboardManagerModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("clipboardManager");
    static constexpr int autoSaveIntervalMs = 60'000;
    static constexpr int pasteDelayMs = 50;

    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeyPoster> keyPoster;
        std::shared_ptr<ActiveWindowInfo> windows;
        std::shared_ptr<Workspace> workspace;
        std::optional<QString> baseFolder;       // in place of the application folder
        int restoreDelayMs = 1500;
        // From the platform registry.
        static Services standard();
    };

    explicit ClipboardManagerModule(Services services, QObject* parent = nullptr);
    ~ClipboardManagerModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Clipboard Manager"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // The bytes of the image entry with this id; none for other kinds and unknown ids.
    std::optional<QByteArray> fullImageData(const QUuid& id) const;

    ClipboardStore& store() { return m_store; }
    ThumbnailCache& thumbnailCache() { return m_thumbnailCache; }
    ClipboardMonitor* monitor() const { return m_monitor.get(); }
    PasteSimulator& pasteSimulator() { return *m_pasteSimulator; }
    // The "clipboard" section, handed in at start and on each change: the store takes its limits (history size,
    // retention) at once; pastes and copies read the rest.
    void apply(const ClipboardConfig& section);
    const ClipboardConfig& config() const { return m_config; }

    std::function<void()> onToggleClipboardPalette;
    std::function<void()> onFileThumbnailsReady;

    // (characters, words) of an entry's text.
    static std::pair<int, int> countText(const QString& text);

private:
    void performPaste(const QList<ClipboardEntry>& entries);
    // What a row shows that never changes for an entry, worked out once.
    struct RowText {
        QString idText;
        QString copied;
        QString copiedAtEpoch;
        QString dataSize; // of the bytes
        std::optional<std::pair<int, int>> counts; // text entries: (characters, words)
    };
    const RowText& rowText(const ClipboardEntry& entry, const QLocale& locale);
    CommandItem entryItem(const ClipboardEntry& entry, int position, const QHash<QString, QString>& hints,
                          const QLocale& locale);
    ClipboardMonitor& ensureMonitor();
    // Starts the pictures of these entries in the background; the palette is told when any arrived.
    void prepareThumbnails(const QList<ClipboardEntry>& entries);

    void applyLimits();

    Services m_services;
    ClipboardConfig m_config;
    ClipboardStore m_store;
    ThumbnailCache m_thumbnailCache;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    std::unique_ptr<PasteKeystroke> m_keystroke;
    std::unique_ptr<PasteSimulator> m_pasteSimulator;
    QHash<QUuid, RowText> m_textCountsCache;
    int m_activation = 0;
};
