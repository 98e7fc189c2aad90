/*
 * Follows a capture from its start to the click on the finished pill's button, and checks that the
 * engine then asks the desktop's file manager to show that movie. A private session bus carries a
 * file manager made here, which notes the items it is asked for on its own thread while the test
 * reads them from another. The engine is a separate process and learns the bus address and folders
 * from its environment, so the bus and the service must be up before it starts. The click goes
 * through XTEST, at a place worked out from the pill window's geometry.
 */
#include "EngineProcess.h"

#include "Support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

// The desktop's file manager on the session bus, as far as showing items goes; on a thread of its own, since the
// engine waits for its answer.
class FileManagerFace : public QObject {
    Q_OBJECT
public:
    // Hands out a copy made under the lock, since the manager's thread may be adding to the list
    // meanwhile.
    QStringList shown() {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }
    // Adds to the list instead of replacing it, so a second request would show as an extra entry
    // and break the test's comparison.
    void record(const QStringList& uris) {
        QMutexLocker lock(&m_mutex);
        m_shown += uris;
    }

private:
    QMutex m_mutex;
    QStringList m_shown;
};

// Puts the file manager's D-Bus interface on a FileManagerFace: the class info names the interface
// and the public slot becomes its method.
class FileManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The face is the parent, so it owns the adaptor, takes it along to another thread and
    // outlives `m_face`.
    explicit FileManagerAdaptor(FileManagerFace* face) : QDBusAbstractAdaptor(face), m_face(face) {}

public Q_SLOTS:
    // The second argument is unused but belongs to the method's signature; without it a call with
    // a list and a string would find no slot.
    void ShowItems(const QStringList& uris, const QString&) { m_face->record(uris); }

private:
    FileManagerFace* m_face;
};

// The geometry of a mapped top-level window of that name.
std::optional<QRect> windowNamed(xcb_connection_t* c, const QByteArray& title) {
    // Only direct children of the first screen's root are searched, so a window inside a window
    // manager's frame is not found.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Replies from xcb are the caller's to free, with free().
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return std::nullopt;
    // Points into the tree's reply, which therefore has to live as long as the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr), &std::free);
        // A window may go away after the tree was read; its reply is then null and the search goes
        // on. The property has no closing zero, so its length comes from the reply.
        if (!name || QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())), xcb_get_property_value_length(name.get())) != title)
            continue;
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
        // The position is relative to the parent. That is the root here, so the rectangle can be
        // used as it is for the pointer.
        if (geometry) return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    }
    return std::nullopt;
}

TEST(CaptureRevealX11, TheFinishedMoviesShowInFileManagerAsksTheFileManagerForIt) {
    if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
    PrivateSessionBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    QThread managerThread;
    managerThread.start();
    auto* face = new FileManagerFace;
    new FileManagerAdaptor(face);
    // The adaptor is made before this, because children move along with their parent.
    face->moveToThread(&managerThread);
    {
        // The connection outlives this block under its name until disconnectFromBus. The object is
        // registered before the service name, so whoever sees the name also finds the object.
        QDBusConnection managerBus = QDBusConnection::connectToBus(address, QStringLiteral("file-manager-side"));
        ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), face));
        ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    QTemporaryDir home;
    QTemporaryDir videos;
    EngineProcess engine{EngineProcess::Options{.microphone = false, .display = true, .environment = [&](QProcessEnvironment& env) {
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_VIDEOS_DIR"), videos.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }}};
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    ASSERT_TRUE(engine.start()) << engine.log().toStdString();
    ASSERT_TRUE(engine.command({{"command", "pennet-capture"}, {"action", "start"}}));
    const QString movies = videos.filePath(QStringLiteral("Quorlin"));
    // Zero while there is no recording yet, so the wait below also covers a file that appears
    // late.
    const auto rawSize = [&] {
        const QStringList raw = QDir(movies).entryList({QStringLiteral("*.recording.mkv")});
        return raw.isEmpty() ? qint64(0) : QFileInfo(QDir(movies).filePath(raw.first())).size();
    };
    const qint64 started = rawSize();
    ASSERT_TRUE(waitUntil([&] { return rawSize() > started + 200; }, 10000));
    ASSERT_TRUE(engine.command({{"command", "pennet-capture"}, {"action", "stop"}}));
    // The export is done when the movie is the only file left in the folder.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList files = QDir(movies).entryList(QDir::Files);
        return files.size() == 1 && files.first().endsWith(u".mp4");
    }, 180000));
    const QString movie = QDir(movies).filePath(QDir(movies).entryList(QDir::Files).first());

    // The pill now says where the movie went; its button is at its right end.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // Its layout changes from the progress to the result: click once the window has kept its place a while.
    std::optional<QRect> pill;
    QElapsedTimer unchanged;
    unchanged.start();
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRect> now = windowNamed(c, "Annotate Capture");
        // Any change starts the wait anew, also the window's first appearance or its going away.
        if (now != pill) unchanged.restart();
        pill = now;
        return pill && pill->width() > 300 && unchanged.elapsed() >= 300;
    }, 10000));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The button events carry no position, so the pointer must be moved first. QRect::right() is x
    // + width - 1: a pill at x 100 and 400 wide has its right edge at 499 and is clicked at 459.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(pill->right() - 40), qint16(pill->center().y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // No reply is read here, so without the flush the events could stay in the connection's
    // buffer.
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return face->shown() == QStringList{QUrl::fromLocalFile(movie).toString()}; }))
        << face->shown().join(u", ").toStdString();
    xcb_disconnect(c);

    engine.terminate();
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager-side"));
    // The face lives on the manager's thread, so its deletion is asked for there.
    QMetaObject::invokeMethod(face, &QObject::deleteLater);
    managerThread.quit();
    // A QThread must have finished before it is destroyed at the end of the test.
    managerThread.wait();
    bus.stop();
}

} // namespace

#include "RevealX11Tests.moc"
