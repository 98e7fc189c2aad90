#pragma once

#include "Halden/Settings/Apps/AppPickerModel.h"
#include "Platform/ApplicationCatalogue.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QListView;

// The page on which a settings pane lets the user choose one installed application: a search over a fresh scan
// of the desktop entries (by name, desktop id or initials: "vsc" finds Visual Studio Code) and "App not found…"
// for choosing a desktop file. The choice is handed to `onSelect` as (display name, desktop id), at most once,
// right before the page closes itself; "Cancel" or the window's back control close it without calling anything.
// It stores nothing.
//
// Present it as a page of the settings window's page stack, from the view that asks:
//
//   m_picker = qnSheet(this, 460, 540, {}, [this] {
//       return new AppPickerSheet([this](const QString& name, const QString& bundleId) { use(name, bundleId); });
//   });
//   ...
//   m_picker->setPresented(true);
//
// It closes through its sheet-dismiss action (`qnSheetDismiss`); a caller with a page stack of its own gives it
// one with `qnSetSheetDismiss`. The scan runs on a worker each time the page is built; typing before it ends
// filters the empty list and the matches appear when it arrives.
class AppPickerSheet : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const QString& name, const QString& bundleId)>;

    // What the page asks of the system; each member left empty takes the standard one.
    struct Environment {
        // On a worker thread: the installed applications, scanned afresh (default: the palette's application scan
        // over the registry's catalogue and windows).
        std::function<QList<CommandItem>()> scan;
        // On the same worker, after the scan: the icon name of each desktop id (default: the registry catalogue's
        // entries), so that drawing a row asks nothing more; rows of ids it does not name ask the workspace.
        std::function<QHash<QString, QString>()> iconNames;
        // Shows a chooser for a desktop file without blocking and calls back on the main thread with the chosen
        // file, none when cancelled (default: a file dialog titled "Choose Application" in /usr/share/applications).
        std::function<void(QWidget* parent, std::function<void(std::optional<QString>)> done)> chooseDesktopFile;
        // The installed application a chosen file is: the workspace must resolve the file's desktop id to that same
        // file (default: the registry's workspace).
        std::function<std::optional<InstalledApplication>(const QString& path)> installedEntry;
        // A modal alert with a message and an informative text (default: a warning box).
        std::function<void(QWidget* parent, const QString& message, const QString& informative)> alert;
    };

    explicit AppPickerSheet(OnSelect onSelect, QWidget* parent = nullptr);
    AppPickerSheet(OnSelect onSelect, Environment environment, QWidget* parent = nullptr);

    // What a click on a row does.
    void selectRow(int row);
    // What "App not found…" does.
    void browseForApp();
    // The standard answer of `installedEntry`.
    static std::optional<InstalledApplication> installedEntryFor(const QString& path);

    AppPickerListModel* model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QAbstractButton* clearButton() const { return m_clear; }
    QListView* list() const { return m_list; }
    QAbstractButton* browseButton() const { return m_browse; }
    QAbstractButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The scan's list arrived and is shown.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startScan();
    void choose(const QString& name, const QString& bundleId);
    void dismiss();

    OnSelect m_onSelect;
    Environment m_environment;
    AppPickerListModel* m_model;
    QLineEdit* m_search;
    QAbstractButton* m_clear;
    QListView* m_list;
    QAbstractButton* m_browse;
    QAbstractButton* m_cancel;
    bool m_done = false;
    bool m_focused = false;
};
