// Dropping pictures on the site editor's logo well from another program on a real display (openbox on Xvfb): the
// drag carries "text/uri-list" or picture data over XDND, the well reads and crops it on a worker.
#include "Halden/Settings/WebSearch/SiteLogoWell.h"
#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"
#include "X11Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Handed to the child process as its role. Both tests check the role, so one test program can play
// either side: the parent test skips when a role is set, and the child test skips unless the role
// is this one.
const char* const sourceRole = "logo-drag-source";

// A pointer that presses, moves and releases as a person does, through XTEST.
class Pointer {
public:
    // A null display name makes xcb use DISPLAY. The pointer has a connection of its own, apart
    // from Qt's, and its coordinates count from the root window of the first screen.
    Pointer() : m_c(xcb_connect(nullptr, nullptr)), m_root(xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root) {}
    ~Pointer() { xcb_disconnect(m_c); }
    void moveTo(QPoint at) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
        sync();
    }
    void button(bool down) {
        // Detail 1 is the left button, the one DragSource looks for. A button event carries no
        // position, so it lands wherever the last moveTo() left the pointer.
        xcb_test_fake_input(m_c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // A drag from `from` to `to` in small steps with pauses, so both programs see it move.
    void drag(QPoint from, QPoint to, const std::function<void()>& beforeRelease) {
        moveTo(from);
        pause(150);
        button(true);
        pause(150);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the start, so rounding does not add up. With 400
            // pixels to cross, step 1 is 20 pixels along and step 20 is exactly `to`.
            moveTo(from + (to - from) * i / steps);
            pause(30);
        }
        pause(300);
        // Runs while the button is still down, because the target shows its highlight only during
        // the drag and a check after the release would come too late.
        if (beforeRelease) beforeRelease();
        button(false);
    }
    // Waits on a condition that is never true, so the event loop keeps running for the whole time.
    // The well lives in this process and must answer the drag's messages meanwhile, which a plain
    // sleep would prevent.
    static void pause(int ms) { waitUntil([] { return false; }, ms); }

private:
    // Asks for a reply just to make a round trip: the server handles one client's requests in
    // order, so the fake input before it has been processed once the reply is here. xcb allocates
    // the reply and the caller frees it.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_connection_t* m_c;
    xcb_window_t m_root;
};

// The other program's window: a press and a move start a drag of what the environment names.
class DragSource : public QWidget {
public:
    explicit DragSource(std::function<QMimeData*()> payload) : m_payload(std::move(payload)) { resize(160, 160); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkCyan); }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->buttons() & Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent*) override {
        if (!m_pressed) return;
        // Cleared before exec(), which runs its own event loop until the drop. Further moves then
        // cannot start a second drag from the same press.
        m_pressed = false;
        auto* drag = new QDrag(this);
        // QDrag takes ownership of the data, so the payload function has to build a new object for
        // each drag.
        drag->setMimeData(m_payload());
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("result %s\n", action == Qt::IgnoreAction ? "refused" : "accepted");
        // The parent reads this through a pipe, where stdout is buffered in blocks. Without the
        // flush the line could stay behind until the child ends.
        std::fflush(stdout);
    }

private:
    std::function<QMimeData*()> m_payload;
    bool m_pressed = false;
};

QImage filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour at the middle without its alpha, so opaque red 0xFFFF0000 gives 0xFF0000. No logo and
// undecodable bytes both give 0, as black would, which is why the test pictures are red, green and
// blue.
QRgb centre(const std::optional<QByteArray>& png) {
    if (!png) return 0;
    const QImage image = QImage::fromData(*png, "PNG");
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

} // namespace

// The child: shows the drag source and says where it is; what it drags comes from QUORLIN_DRAG_FILES (paths,
// one per line) or QUORLIN_DRAG_PNG (a picture file whose bytes travel as "image/png").
TEST(SiteLogoWellX11Child, DragSource) {
    if (ChildTestRun::role() != QLatin1String(sourceRole)) GTEST_SKIP() << "runs as a child process";
    // Skipping empty parts turns an empty variable into no files at all, not into one file with an
    // empty path.
    const QStringList files = qEnvironmentVariable("QUORLIN_DRAG_FILES").split(u'\n', Qt::SkipEmptyParts);
    const QString picture = qEnvironmentVariable("QUORLIN_DRAG_PNG");
    DragSource source([files, picture] {
        auto* mime = new QMimeData;
        if (!picture.isEmpty()) {
            mime->setData(QStringLiteral("image/png"), readFileBytes(picture));
        } else {
            QList<QUrl> urls;
            for (const QString& f : files) urls << QUrl::fromLocalFile(f);
            mime->setUrls(urls);
        }
        return mime;
    });
    source.move(40, 40);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source, 5000));
    const QPoint at = source.mapToGlobal(source.rect().center());
    // Reported by the child because the window manager may shift the window when it adds a frame.
    // The parent cannot work the place out from move(40, 40).
    std::printf("ready %d %d\n", at.x(), at.y());
    std::fflush(stdout);
    waitUntil([] { return false; }, 20000); // until the parent ends it
}

TEST(SiteLogoWellX11, DropsFromAnotherProgramAreReadAndCropped) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    X11Desktop desktop;
    ASSERT_TRUE(desktop.startWindowManager());
    QTemporaryDir dir;
    const QString red = dir.filePath("red logo.png"); // a space: the URL carries it percent-encoded
    const QString green = dir.filePath("green.png");
    const QString notes = dir.filePath("notes.txt");
    // One picture is wider than high and the next higher than wide, so the 64 by 64 check below
    // covers cropping in both directions.
    ASSERT_TRUE(filled(300, 200, Qt::red).save(red));
    ASSERT_TRUE(filled(120, 240, Qt::green).save(green));
    writeFileBytes(notes, "not a picture\n");
    const QByteArray blueLogo = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filled(64, 64, Qt::blue).save(&buffer, "PNG");
        return bytes;
    }();

    struct Case {
        const char* name;
        QStringList files;
        QString picture;
        std::optional<QByteArray> before;
        QRgb expected; // the logo's centre afterwards, 0 for none
    };
    const QString bluePicture = dir.filePath("blue.png");
    ASSERT_TRUE(filled(400, 100, Qt::blue).save(bluePicture));
    const Case cases[] = {
        {"a file", {red}, {}, std::nullopt, 0xFF0000},
        {"picture data", {}, bluePicture, std::nullopt, 0x0000FF},
        {"several files: the first", {green, red}, {}, std::nullopt, 0x00FF00},
        {"a file that is no picture changes nothing", {notes}, {}, blueLogo, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* well = new SiteLogoWell(c.before, [] { return std::optional<QString>(); });
        layout->addWidget(well);
        window.resize(420, 120);
        window.move(500, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
        // Reading the initial logo has to settle first, so that `edits` counts only what the drop
        // causes.
        ASSERT_TRUE(waitUntil([&] { return well->pendingReads() == 0; }));
        // No pending reads can mean that the read is over or has not begun, so a case that changes
        // the colour also waits for an edit. The notes case expects 0x0000FF both before and
        // after, so it waits for no edit.
        int edits = 0;
        QObject::connect(well, &SiteLogoWell::logoDataEdited, well, [&] { ++edits; });

        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QUORLIN_DRAG_FILES"), c.files.join(u'\n'));
        env.insert(QStringLiteral("QUORLIN_DRAG_PNG"), c.picture);
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("SiteLogoWellX11Child.DragSource"), QString::fromLatin1(sourceRole), env);
        QByteArray output;
        ASSERT_TRUE(waitUntil([&] {
            output += child.readAll();
            return output.contains("ready ");
        }, 15000)) << output.constData();
        // Test framework output may come before the line, hence the cut at "ready ". From "ready
        // 119 119" the split gives the word at index 0 and the coordinates at 1 and 2.
        const QList<QByteArray> ready = output.mid(output.indexOf("ready ")).split('\n').first().split(' ');
        const QPoint from(ready.value(1).toInt(), ready.value(2).toInt());
        const QPoint to = well->well()->mapToGlobal(well->well()->rect().center());

        bool highlighted = false;
        Pointer pointer;
        pointer.drag(from, to, [&] { highlighted = waitUntil([&] { return well->isDraggingOver(); }, 3000); });
        EXPECT_TRUE(highlighted) << "the well shows the accepted drag";
        ASSERT_TRUE(waitUntil([&] {
            output += child.readAll();
            return output.contains("result ");
        }, 10000)) << output.constData();
        // Holds for the text file too: the drop is accepted as a file, and only the read
        // afterwards shows that it is no picture.
        EXPECT_TRUE(output.contains("result accepted")) << output.constData();
        EXPECT_TRUE(waitUntil([&] { return !well->isDraggingOver(); })) << "the highlight ends with the drop";
        // The read comes back from the worker; a file that is no picture leaves the logo as it was.
        EXPECT_TRUE(waitUntil([&] { return well->pendingReads() == 0 && (c.expected == centre(c.before) || edits > 0); }, 5000));
        EXPECT_EQ(centre(well->logoData()), c.expected);
        if (well->logoData()) {
            EXPECT_EQ(QImage::fromData(*well->logoData(), "PNG").size(), QSize(64, 64));
        }
        EXPECT_EQ(well->removeButton()->isVisible(), well->logoData().has_value());
        // The child would otherwise wait out its 20 seconds, and its window would still be there
        // when the next case starts its own source.
        child.kill();
        child.waitForFinished(3000);
    }
}
