#pragma once

#include "CommandPalette/PaletteServices.h"
#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"

#include <functional>
#include <memory>

class HaldenHUD;
class QDBusConnection;

// What the palette's file rows do. Opening goes through the workspace; the terminal is the one chosen under Default
// Apps, else kitty from PATH; the
// information window is the file manager's over D-Bus; copies go onto the clipboard as file lists. Moves and
// copies never replace an existing item. Main thread.
class FileActions : public PaletteFileActions {
public:
    struct Dependencies {
        std::function<std::shared_ptr<Workspace>()> workspace;
        std::function<std::shared_ptr<Pasteboard>()> pasteboard;
        std::function<std::optional<QString>(const QString& title, const QString& message)> chooseFolder;
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<QString(const QString& program)> findExecutable;
        std::function<std::optional<QString>(const QString& path)> showItemProperties; // error text, none on success
        std::function<bool(const QString& path)> revealItem; // false when no file manager showed it
        std::function<void(const QString& path)> indexInsert;
        std::function<void(const QString& path)> indexRemove;
        std::function<std::optional<QUrl>(const QString& path)> obsidianURL; // a vault file's link; none: not in a vault
        std::function<QString()> configuredTerminal; // the Default Apps terminal's desktop id; empty: none chosen
        HaldenHUD* hud = nullptr;                    // failures; none: the shared display
        static Dependencies standard();
    };
    static inline const QString noTerminal = QStringLiteral("No terminal app configured.\nSet one in Settings → Default Apps.");
    static inline const QString quickLookUnavailable = QStringLiteral("Preview is not available on this system.");

    explicit FileActions(Dependencies dependencies = Dependencies::standard());

    // The file manager's properties window for one item (org.freedesktop.FileManager1); the error's name and
    // text when the bus or the file manager refuses.
    static std::optional<QString> showItemPropertiesOver(const QDBusConnection& bus, const QString& path);

    void open(const QString& path);
    void openWith(const QString& path, const QString& desktopId) override;
    QList<App> compatibleApps(const QString& path) override;
    void quickLook(const QString& path) override;
    void copyFile(const QString& path) override;
    void openInTerminal(const QString& path) override;
    std::optional<QString> terminalName() override;
    void showInfo(const QString& path) override;
    void reveal(const QString& path) override;
    std::optional<QString> duplicate(const QString& path) override;
    bool moveToTrash(const QString& path) override;
    void moveTo(const QString& path) override;
    void copyTo(const QString& path) override;
    void removeFromIndex(const QString& path) override;
    void insertIntoIndex(const QString& path) override;

    // Copies a file or a whole folder; false when anything fails or the target exists.
    static bool copyItem(const QString& from, const QString& to, QString* error);

private:
    HaldenHUD& hud() const;
    struct Terminal {
        QString name;
        QString desktopId; // empty: kitty from PATH
        QString kitty;
    };
    std::optional<Terminal> terminal();
    void transfer(const QString& path, bool move);
    Dependencies m_deps;
};
