#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "Platform/AppleShortcuts.h"
#include "Platform/Workspace.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <variant>

// One Apple Shortcut as the tool lists it.
struct ShortcutEntry {
    QString id;
    QString name;
    bool operator==(const ShortcutEntry&) const = default;
};

// The shortcuts tool's list output read line by line: "Name (UUID)" lines become entries, others are skipped.
namespace ShortcutsCLI {
QList<ShortcutEntry> parse(const QString& output);
}

// The user's Apple Shortcuts in the palette: listed through the platform's shortcuts tool, run on Enter, opened for
// editing on Alt+Enter. Main thread; listing and running happen on the thread pool.
class ShortcutsModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("shortcuts");
    static constexpr qint64 reloadAfterMs = 30000;

    struct Loaded {
        int count = 0;
        bool operator==(const Loaded&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct NotLoaded {
        bool operator==(const NotLoaded&) const = default;
    };
    using Status = std::variant<NotLoaded, Loaded, Failed>;

    struct Dependencies {
        std::function<std::shared_ptr<AppleShortcuts>()> tool; // default: the platform registry's
        std::function<bool(const QUrl&)> openURL;              // default: the desktop's handler
        std::function<void(const QString&)> showError;         // default: the heads-up display
        std::function<QDateTime()> now;
        std::function<std::shared_ptr<Workspace>()> workspace; // default: the platform registry's
    };

    ShortcutsModule();
    explicit ShortcutsModule(Dependencies dependencies, QObject* parent = nullptr);
    ~ShortcutsModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Shortcuts"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // Starts a listing unless one is running.
    void reload();
    // Opens the Shortcuts application when this system has it; otherwise says that it is not available.
    void openShortcutsApp();

    const Status& status() const { return m_status; }
    bool isLoading() const { return m_isLoading; }
    const QList<ShortcutEntry>& shortcuts() const { return m_shortcuts; }

    std::function<void()> onItemsLoaded;

Q_SIGNALS:
    void statusChanged();

private:
    void run(const QString& identifier);

    Dependencies m_deps;
    Status m_status = NotLoaded{};
    bool m_isLoading = false;
    QList<ShortcutEntry> m_shortcuts;
    std::optional<QDateTime> m_lastLoadStart;
    quint64 m_loadGeneration = 0; // a listing whose generation is stale was cancelled
    QMetaObject::Connection m_paletteShowObserver;
};
