// The start-up's display check against a bare Xvfb, which resets (forgetting every atom and window) when its last
// client leaves: the check must not leave the server without clients, or the application's own connection, made a
// moment later, can fall into the reset and fail.
#include "Platform/X11/X11Platform.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

} // namespace

TEST(X11DisplayCheck, LeavesTheServerAClientSoItDoesNotReset) {
    QTemporaryFile displayFile;
    ASSERT_TRUE(displayFile.open());
    QProcess server;
    server.setStandardOutputFile(displayFile.fileName());
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray number;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        displayFile.seek(0);
        number = displayFile.readAll().trimmed();
        return !number.isEmpty();
    }, 10000));
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number);

    EXPECT_EQ(x11DisplayProblem(), std::nullopt);
    // A client that names an atom and leaves: were it the last one, the server would reset and forget the atom.
    xcb_connection_t* first = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(first));
    ASSERT_NE(atom(first, "QUORLIN_RESET_PROBE", false), XCB_ATOM_NONE);
    xcb_disconnect(first);
    xcb_connection_t* second = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(second));
    EXPECT_NE(atom(second, "QUORLIN_RESET_PROBE", true), XCB_ATOM_NONE) << "the server reset";
    xcb_disconnect(second);

    qputenv("DISPLAY", ownDisplay);
    server.terminate();
    server.waitForFinished();
}
