#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class PaletteViewModel;

// The palette's key commands, run on every key press in the focused panel before the search field sees it.
// Inside the palette Ctrl takes the place of the other platform's Command and Alt that of Option; Backspace
// is the Delete key of the tables. Keys and modifiers are Qt's. No screen needed: the panel and tests supply
// the world through `Environment`.
class PaletteKeyCommands {
public:
    struct Environment {
        std::function<void()> dismiss;
        std::function<void(const QVariantMap& userInfo)> postExecuted; // "moduleId", "actionId"
        std::function<void(const QUrl& url)> openURL;
        std::function<void(const QString& text)> copyText;
        std::function<void(const QString& message)> showSuccess;
        std::function<void(const QString& folder)> openFolder;
        std::function<bool(const QString& path)> isFolder;
        std::function<void(const QString& path)> quickLookFile;
        std::function<void(const QByteArray& image)> quickLookImage;
        std::function<bool()> isQuickLookVisible;
        std::function<void()> closeQuickLook;
        std::function<void(int delayMs, std::function<void()> work)> later;
    };

    PaletteKeyCommands(PaletteViewModel& model, Environment environment);

    // True when the key was consumed (the search field does not see it).
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // Escape (and Ctrl+.) that nothing else took: closes the preview, else the content view's Escape order.
    void cancelOperation(int key, Qt::KeyboardModifiers modifiers);

    static const QString googleSearchTemplate;

private:
    bool handleOpenWithKey(int key);
    bool handleFolderDrillDownKey(int key, Qt::KeyboardModifiers mods);
    bool handleFileActionKey(int key, Qt::KeyboardModifiers mods);
    bool handleClipboardActionKey(int key, Qt::KeyboardModifiers mods);
    void refreshFileResults();

    PaletteViewModel& m_model;
    Environment m_env;
};
