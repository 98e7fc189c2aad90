#include "CommandPalette/FileActions/FileActions.h"

#include "CommandPalette/FileActions/FileManager.h"
#include "CommandPalette/FileSearch/FileIndex.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QCollator>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

FileActions::Dependencies FileActions::Dependencies::standard() {
    Dependencies d;
    d.workspace = [] { return PlatformRegistry::shared().get<Workspace>(); };
    d.pasteboard = [] { return PlatformRegistry::shared().get<Pasteboard>(); };
    d.chooseFolder = [](const QString& title, const QString& message) -> std::optional<QString> {
        QFileDialog dialog(nullptr, title);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        dialog.setToolTip(message);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first();
    };
    d.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    d.findExecutable = [](const QString& program) { return QStandardPaths::findExecutable(program); };
    d.showItemProperties = [](const QString& path) { return showItemPropertiesOver(QDBusConnection::sessionBus(), path); };
    d.revealItem = FileManager::reveal;
    d.indexInsert = [](const QString& path) { FileIndex::shared()->insertEntry(path); };
    d.indexRemove = [](const QString& path) { FileIndex::shared()->removeEntry(path); };
    d.configuredTerminal = [] { return ConfigManager::shared().config().finder.terminalBundleId; };
    return d;
}

std::optional<QString> FileActions::showItemPropertiesOver(const QDBusConnection& bus, const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return std::nullopt;
}

FileActions::FileActions(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

// A file inside an Obsidian vault opens in Obsidian when an application takes its link; anything else opens with
// its default application.
void FileActions::open(const QString& path) {
    auto workspace = m_deps.workspace();
    if (!workspace) return;
    if (m_deps.obsidianURL && !QFileInfo(path).isDir())
        if (const auto link = m_deps.obsidianURL(path); link && workspace->open(*link)) return;
    (void)workspace->open(QUrl::fromLocalFile(path));
}

void FileActions::openWith(const QString& path, const QString& desktopId) {
    if (auto workspace = m_deps.workspace()) (void)workspace->openApplication(desktopId, {QUrl::fromLocalFile(path)});
}

QList<PaletteFileActions::App> FileActions::compatibleApps(const QString& path) {
    QList<App> apps;
    auto workspace = m_deps.workspace();
    if (!workspace) return apps;
    for (const InstalledApplication& a : workspace->applicationsForFile(path)) apps.append({a.name, a.id, a.iconName});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const App& a, const App& b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

HaldenHUD& FileActions::hud() const { return m_deps.hud ? *m_deps.hud : HaldenHUD::shared(); }

void FileActions::quickLook(const QString&) { hud().showError(quickLookUnavailable); }

void FileActions::copyFile(const QString& path) {
    auto pasteboard = m_deps.pasteboard();
    if (!pasteboard) return;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    pasteboard->setContents({{QStringLiteral("text/uri-list"), uri + "\r\n"},
                             {QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri}});
}

// The Default Apps terminal when it is installed, else kitty when it is on PATH.
std::optional<FileActions::Terminal> FileActions::terminal() {
    const QString id = m_deps.configuredTerminal ? m_deps.configuredTerminal() : QString();
    if (auto workspace = m_deps.workspace(); workspace && !id.isEmpty())
        if (const auto app = workspace->application(id)) return Terminal{app->name, id, {}};
    const QString kitty = m_deps.findExecutable(QStringLiteral("kitty"));
    if (!kitty.isEmpty()) return Terminal{QStringLiteral("kitty"), {}, kitty};
    return std::nullopt;
}

std::optional<QString> FileActions::terminalName() {
    const auto found = terminal();
    if (!found) return std::nullopt;
    return found->name;
}

void FileActions::openInTerminal(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? path : info.absolutePath();
    const auto found = terminal();
    if (!found) return hud().showError(noTerminal);
    if (found->desktopId.isEmpty()) {
        if (!m_deps.startDetached(found->kitty, {QStringLiteral("--directory"), folder}))
            hud().showError(QStringLiteral("Couldn't start kitty."));
        return;
    }
    if (const auto started = m_deps.workspace()->openApplicationInFolder(found->desktopId, folder); !started)
        hud().showError(QStringLiteral("Couldn't open %1: %2").arg(found->name, started.error().description()));
}

void FileActions::showInfo(const QString& path) {
    if (auto error = m_deps.showItemProperties(path))
        hud().showError(QStringLiteral("File information is not available on this system."));
}

void FileActions::reveal(const QString& path) {
    if (m_deps.revealItem && m_deps.revealItem(path)) return;
    hud().showError(QStringLiteral("No file manager answered, so “%1” could not be shown.").arg(QFileInfo(path).fileName()));
}

std::optional<QString> FileActions::duplicate(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString base = info.isDir() ? info.fileName() : info.completeBaseName();
    const QString extension = info.isDir() ? QString() : info.suffix();
    QString target;
    for (int counter = 1;; ++counter) {
        const QString suffix = counter == 1 ? QStringLiteral(" copy") : QStringLiteral(" copy %1").arg(counter);
        const QString name = extension.isEmpty() ? base + suffix : base + suffix + QLatin1Char('.') + extension;
        target = QDir(folder).filePath(name);
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) break;
    }
    QString error;
    if (!copyItem(path, target, &error)) {
        qWarning().noquote() << "[FileActions] Duplicate failed: " + error;
        return std::nullopt;
    }
    return target;
}

bool FileActions::moveToTrash(const QString& path) {
    QFile file(path);
    if (file.moveToTrash()) return true;
    qWarning().noquote() << "[FileActions] Trash failed: " + file.errorString();
    return false;
}

void FileActions::moveTo(const QString& path) { transfer(path, true); }
void FileActions::copyTo(const QString& path) { transfer(path, false); }

void FileActions::transfer(const QString& path, bool move) {
    const QString name = QFileInfo(path).fileName();
    const auto folder = move ? m_deps.chooseFolder(QStringLiteral("Move to"),
                                                   QStringLiteral("Choose a destination for \"%1\".").arg(name))
                             : m_deps.chooseFolder(QStringLiteral("Copy to"),
                                                   QStringLiteral("Choose a destination for a copy of \"%1\".").arg(name));
    if (!folder) return;
    const QString target = QDir(*folder).filePath(name);
    QString error;
    bool done = false;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        error = QStringLiteral("\"%1\" already exists.").arg(target);
    } else if (move) {
        // A rename where it can; across file systems a copy, then the original is removed.
        done = QDir().rename(path, target);
        if (!done && copyItem(path, target, &error)) {
            done = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
            if (!done) error = QStringLiteral("copied, but the original could not be removed");
        }
    } else {
        done = copyItem(path, target, &error);
    }
    if (!done)
        qWarning().noquote() << (move ? QStringLiteral("[FileActions] Move failed: ") : QStringLiteral("[FileActions] Copy failed: ")) + error;
}

bool FileActions::copyItem(const QString& from, const QString& to, QString* error) {
    const QFileInfo source(from);
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        *error = QStringLiteral("\"%1\" already exists.").arg(to);
        return false;
    }
    if (source.isSymLink()) {
        if (QFile::link(source.symLinkTarget(), to)) return true;
        *error = QStringLiteral("could not create \"%1\"").arg(to);
        return false;
    }
    if (!source.isDir()) {
        QFile file(from);
        if (file.copy(to)) return true;
        *error = file.errorString();
        return false;
    }
    if (!QDir().mkdir(to)) {
        *error = QStringLiteral("could not create \"%1\"").arg(to);
        return false;
    }
    const QDir dir(from);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (!copyItem(entry.filePath(), QDir(to).filePath(entry.fileName()), error)) return false;
    return true;
}

void FileActions::removeFromIndex(const QString& path) {
    if (m_deps.indexRemove) m_deps.indexRemove(path);
}

void FileActions::insertIntoIndex(const QString& path) {
    if (m_deps.indexInsert) m_deps.indexInsert(path);
}
