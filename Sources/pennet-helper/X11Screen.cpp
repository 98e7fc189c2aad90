/*
 * Answers questions about the X display and takes a scaled picture of its first screen over xcb.
 * Each call opens its own Connection, checks it with ok() and closes it on return, so no state is
 * kept between calls. Capturing goes from the first root window through a GetImage request to a
 * QImage, once the pixel layout and the amount of data have been checked.
 */
#include "pennet-helper/X11Screen.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace pennet {

namespace {

const QString noDisplay = QStringLiteral("Cannot open the X display");

struct Connection {
    xcb_connection_t* c = nullptr;
    int screen = 0;
    Connection() { c = xcb_connect(nullptr, &screen); }
    // xcb_connect returns an object even when connecting fails, and that one has to be
    // disconnected too; ok() therefore asks for the error state besides the pointer.
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c); }
};

// xcb allocates replies with malloc and leaves them to the caller, hence std::free as the deleter.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The first root window of the display's setup.
const xcb_screen_t* firstScreen(xcb_connection_t* c) {
    // The screen data belongs to the connection and is valid only while that is open.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem > 0 ? it.data : nullptr;
}

// Depth and storage size differ: a depth of 24 is commonly stored in 32 bits per pixel. 0 means
// the server lists no format for the depth.
int bitsPerPixel(xcb_connection_t* c, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i)
        if (formats[i].depth == depth) return formats[i].bits_per_pixel;
    return 0;
}

} // namespace

X11DisplayFacts x11DisplayFacts() {
    Connection connection;
    if (!connection.ok()) return {};
    // This reply is cached by the connection and must not be freed, unlike the image reply below.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection.c, &xcb_test_id);
    return {true, xtest && xtest->present};
}

bool X11ScreenSource::preflight() { return Connection().ok(); }

Result<int> X11ScreenSource::shareableDisplays() {
    Connection connection;
    if (!connection.ok()) return failure(noDisplay);
    // Counts X screens, that is root windows; several monitors joined into one root window count
    // as one.
    return xcb_setup_roots_length(xcb_get_setup(connection.c));
}

Result<QImage> X11ScreenSource::captureFirstDisplay(QSize size) {
    Connection connection;
    if (!connection.ok()) return failure(noDisplay);
    const xcb_screen_t* screen = firstScreen(connection.c);
    if (!screen) return failure(QStringLiteral("no displays"));
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection.c,
                            xcb_get_image(connection.c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(width),
                                          uint16_t(height), ~0u),
                            &error),
        &std::free);
    if (error || !reply) {
        // There may be no reply and no error object either; std::free accepts the null pointer.
        std::free(error);
        return failure(QStringLiteral("The screen could not be read"));
    }
    const int bpp = bitsPerPixel(connection.c, reply->depth);
    QImage::Format format = QImage::Format_Invalid;
    if (bpp == 32) format = QImage::Format_RGB32;
    else if (bpp == 16) format = QImage::Format_RGB16;
    const int length = xcb_get_image_data_length(reply.get());
    // The size test keeps QImage from reading past the reply: 1920 x 1080 at 32 bits needs 8294400
    // bytes. Ruling out a height below 1 also protects the division in the next statement.
    if (format == QImage::Format_Invalid || width < 1 || height < 1 || length < width * height * bpp / 8)
        return failure(QStringLiteral("The screen's pixel format is not supported"));
    // The bytes per line are taken from the data, so row padding is accounted for: 8294400 / 1080
    // gives 7680.
    const QImage full(xcb_get_image_data(reply.get()), width, height, length / height, format);
    return full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace pennet
