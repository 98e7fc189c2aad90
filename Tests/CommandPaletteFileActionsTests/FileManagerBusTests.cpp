/*
 * Sends properties and reveal requests over a private session bus to a recording file manager and
 * checks both what arrives and what the user is told. The fixture opens two connections to one
 * daemon: managerBus owns the service name and object, and appBus carries the calls. A request
 * goes from FileActions or FileManager through appBus to the manager's own thread, which records
 * it and answers normally or with an error. Giving up the service name on managerBus makes calls
 * fail as they would on a desktop without a file manager.
 */
#include "CommandPalette/FileActions/FileActions.h"
#include "CommandPalette/FileActions/FileManager.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The file manager's D-Bus face, as far as the properties window goes. It runs on a thread of its own: the
// caller blocks on its reply.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Guards the two lists and refuseWith, which the manager's thread uses in record() while the
    // test thread reads or sets them.
    QMutex mutex;
    QList<QPair<QStringList, QString>> asked; // (URIs, startup id)
    QList<QPair<QStringList, QString>> shown; // ShowItems: (URIs, startup id)
    // While this is empty, calls get a normal reply.
    QString refuseWith;                        // an error name to answer with

    // A refused call is recorded as well. The error can be sent from here, although the slot
    // belongs to the adaptor, because Qt sets the D-Bus context on the adaptor's parent object.
    void record(const QStringList& uris, const QString& startupId, bool properties = true) {
        QMutexLocker lock(&mutex);
        (properties ? asked : shown).append({uris, startupId});
        if (!refuseWith.isEmpty()) sendErrorReply(refuseWith, QStringLiteral("cannot show that"));
    }
};

// Qt exports these slots under their C++ names, so the names and parameter types are the bus
// interface and can't be changed freely.
class FakeFileManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Being a child of the manager is what lets registerObject find the adaptor. It also moves to
    // the manager's thread and is deleted along with it.
    explicit FakeFileManagerAdaptor(FakeFileManager* manager) : QDBusAbstractAdaptor(manager), m_manager(manager) {}

public Q_SLOTS:
    void ShowItemProperties(const QStringList& uris, const QString& startupId) { m_manager->record(uris, startupId); }
    void ShowItems(const QStringList& uris, const QString& startupId) { m_manager->record(uris, startupId, false); }

private:
    FakeFileManager* m_manager;
};

class FileManagerBus : public ::testing::Test {
protected:
    // The manager changes threads before it is registered, so calls are handled there while the
    // test thread blocks. The object is registered before the service name, so a caller that finds
    // the name finds the object too.
    void SetUp() override {
        if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
        address = daemon.start();
        ASSERT_FALSE(address.isEmpty());
        managerThread.start();
        manager = new FakeFileManager;
        new FakeFileManagerAdaptor(manager);
        manager->moveToThread(&managerThread);
        managerBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "file-manager-side"));
        ASSERT_TRUE(managerBus->isConnected());
        ASSERT_TRUE(managerBus->registerObject("/org/freedesktop/FileManager1", manager));
        ASSERT_TRUE(managerBus->registerService("org.freedesktop.FileManager1"));
        appBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "app-side"));
        ASSERT_TRUE(appBus->isConnected());
    }
    // Also runs after a skipped SetUp, hence the null check on manager. Qt keeps named connections
    // open until disconnectFromBus, so resetting the pointers alone would not close them. Deletion
    // is requested on the manager's own thread before that thread is told to quit.
    void TearDown() override {
        managerBus.reset();
        appBus.reset();
        QDBusConnection::disconnectFromBus("file-manager-side");
        QDBusConnection::disconnectFromBus("app-side");
        if (manager) QMetaObject::invokeMethod(manager, &QObject::deleteLater);
        managerThread.quit();
        managerThread.wait();
        daemon.stop();
    }

    // The two helpers return an error text, or nothing on success. The properties action takes
    // that as it is, while revealItem wants true for success and so negates it. The lambdas hold
    // the fixture's this, so the result must not outlive the test.
    FileActions actionsOverTheBus() {
        FileActions::Dependencies d;
        d.showItemProperties = [this](const QString& path) { return FileActions::showItemPropertiesOver(*appBus, path); };
        d.revealItem = [this](const QString& path) { return !FileManager::showItemsOver(*appBus, path); };
        d.hud = &display;
        return FileActions(d);
    }

    PrivateSessionBus daemon;
    QString address;
    QThread managerThread;
    FakeFileManager* manager = nullptr;
    std::unique_ptr<QDBusConnection> managerBus, appBus;
    HaldenHUD display;
    // Declared after display, which it is constructed from.
    RecordingHUDPresenter hud{display};
    QTemporaryDir dir;
};

TEST_F(FileManagerBus, showInfoAsksTheFileManagerForTheItemsProperties) {
    // A bare '#' would start a URL's fragment, so the name shows whether the path is properly
    // turned into a URI.
    const QString file = dir.filePath(QStringLiteral("a b#.txt"));
    writeFileBytes(file, "x");
    FileActions actions = actionsOverTheBus();
    actions.showInfo(file);
    QMutexLocker lock(&manager->mutex);
    ASSERT_EQ(manager->asked.size(), 1);
    EXPECT_EQ(manager->asked[0].first, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_TRUE(manager->asked[0].first[0].startsWith(QStringLiteral("file:///")));
    EXPECT_EQ(manager->asked[0].second, QString());
    EXPECT_TRUE(hud.messages.isEmpty());
}

TEST_F(FileManagerBus, aRefusalOrNoFileManagerIsReportedInTheHUD) {
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    writeFileBytes(file, "x");
    {
        // The lock must end with this block: record() takes the same mutex, and the call below
        // waits for its reply.
        QMutexLocker lock(&manager->mutex);
        manager->refuseWith = QStringLiteral("org.freedesktop.DBus.Error.Failed");
    }
    EXPECT_EQ(FileActions::showItemPropertiesOver(*appBus, file),
              QStringLiteral("org.freedesktop.DBus.Error.Failed: cannot show that"));
    // Only the name goes away; the object stays registered. The daemon itself now answers with
    // ServiceUnknown.
    ASSERT_TRUE(managerBus->unregisterService("org.freedesktop.FileManager1"));
    const auto missing = FileActions::showItemPropertiesOver(*appBus, file);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->startsWith(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))) << missing->toStdString();
    actionsOverTheBus().showInfo(file);
    // One message, since the direct calls above bypass FileActions, and it carries a fixed
    // sentence instead of the D-Bus error.
    EXPECT_EQ(hud.messages, QStringList{QStringLiteral("File information is not available on this system.")});
}

// Show in File Manager selects the item itself; with no file manager on the bus the HUD says so.
TEST_F(FileManagerBus, revealShowsTheItemSelectedOrSaysNoFileManagerAnswered) {
    const QString file = dir.filePath(QStringLiteral("a b#.txt"));
    writeFileBytes(file, "x");
    actionsOverTheBus().reveal(file);
    {
        QMutexLocker lock(&manager->mutex);
        ASSERT_EQ(manager->shown.size(), 1);
        EXPECT_EQ(manager->shown[0].first, QStringList{QUrl::fromLocalFile(file).toString()});
        // Reveal must go through ShowItems and not open the properties window.
        EXPECT_TRUE(manager->asked.isEmpty());
    }
    EXPECT_TRUE(hud.messages.isEmpty());

    ASSERT_TRUE(managerBus->unregisterService("org.freedesktop.FileManager1"));
    const auto missing = FileManager::showItemsOver(*appBus, file);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->startsWith(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))) << missing->toStdString();
    actionsOverTheBus().reveal(file);
    EXPECT_EQ(hud.messages, QStringList{QStringLiteral("No file manager answered, so “a b#.txt” could not be shown.")});
}

// Without the file manager's service the folder goes to the desktop's folder handler, and a desktop that has
// none is told as a failure (not taken for success because an opener started).
TEST_F(FileManagerBus, revealFallsBackToTheFolderHandlerAndFailsWithoutOne) {
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    writeFileBytes(file, "x");
    ASSERT_TRUE(managerBus->unregisterService("org.freedesktop.FileManager1"));
    auto workspace = std::make_shared<FakeWorkspace>();
    EXPECT_TRUE(FileManager::revealOver(*appBus, workspace, file));
    // The handler is given the folder that holds the file, not the file.
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    workspace->openError = PlatformError::failed(QStringLiteral("Opening"), QStringLiteral("No application is registered as handling this file"));
    EXPECT_FALSE(FileManager::revealOver(*appBus, workspace, file));

    // With the service, the service shows it and the folder handler is not asked.
    ASSERT_TRUE(managerBus->registerService("org.freedesktop.FileManager1"));
    // openError is still set, so a true result below can't have come from the folder handler.
    workspace->opened.clear();
    EXPECT_TRUE(FileManager::revealOver(*appBus, workspace, file));
    EXPECT_TRUE(workspace->opened.isEmpty());
}

} // namespace

#include "FileManagerBusTests.moc"
