#include "CommandPalette/QuickLookWindow.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HaldenCore/UI/Windows/WorkArea.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <array>

namespace {

enum class Side { below, right, left, above };
// In the order they are tried.
constexpr std::array sides{Side::below, Side::right, Side::left, Side::above};

// The part of `area` on one side of `near`, `gap` away from it; empty where there is none.
QRect room(Side side, const QRect& near, const QRect& area, int gap) {
    switch (side) {
    case Side::below: return QRect(QPoint(area.left(), near.bottom() + 1 + gap), area.bottomRight());
    case Side::above: return QRect(area.topLeft(), QPoint(area.right(), near.top() - 1 - gap));
    case Side::right: return QRect(QPoint(near.right() + 1 + gap, area.top()), area.bottomRight());
    case Side::left: return QRect(area.topLeft(), QPoint(near.left() - 1 - gap, area.bottom()));
    }
    return {};
}

bool holds(const QRect& room, QSize size) { return room.width() >= size.width() && room.height() >= size.height(); }

// A frame of `size` against that side of `near` (centred on it below and above, top edges level beside it),
// then moved inside `within`.
QRect against(Side side, QSize size, const QRect& near, const QRect& within, int gap) {
    QRect frame(QPoint(0, 0), size);
    const int centredLeft = near.left() + (near.width() - size.width()) / 2;
    switch (side) {
    case Side::below: frame.moveTopLeft(QPoint(centredLeft, near.bottom() + 1 + gap)); break;
    case Side::above: frame.moveBottomLeft(QPoint(centredLeft, near.top() - 1 - gap)); break;
    case Side::right: frame.moveTopLeft(QPoint(near.right() + 1 + gap, near.top())); break;
    case Side::left: frame.moveTopRight(QPoint(near.left() - 1 - gap, near.top())); break;
    }
    return WorkArea::keepInside(frame, within);
}

qint64 coverage(const QRect& frame, const QRect& near) {
    const QRect both = frame.intersected(near);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

QuickLookWindow::QuickLookWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::BypassWindowManagerHint) { // like the palette it shows beside: above it, unmanaged
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("QuickLookWindow"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_body = new QLabel(this);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    // The window's size is where it fits beside the palette: the body shows what that leaves room for.
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_title);
    layout->addWidget(m_body, 1);
    resize(preferredSize);
}

void QuickLookWindow::showFile(const QString& path, const QRect& near) {
    m_imageFile.reset();
    display(path, near);
}

bool QuickLookWindow::showImageData(const QByteArray& data, const QRect& near) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/quorlin-clipboard-preview-XXXXXX.png"));
    // QTemporaryFile creates the file for its owner only (0600).
    if (folder.isEmpty() || !file->open() || file->write(data) != data.size() || !file->flush()) {
        qWarning().noquote() << QStringLiteral("[QuickLook] Could not write the preview file:") << file->errorString();
        return false;
    }
    file->close();
    m_imageFile.reset();
    display(file->fileName(), near);
    m_imageFile = std::move(file);
    return true;
}

void QuickLookWindow::hideEvent(QHideEvent* event) {
    m_imageFile.reset();
    QWidget::hideEvent(event);
}

void QuickLookWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitImage();
}

// The layout has given the body its size by now (it hears of the resize before the window does).
void QuickLookWindow::fitImage() {
    if (m_image.isNull()) return;
    layout()->activate();
    const QSize room = m_body->contentsRect().size().boundedTo(m_image.size());
    if (room.isEmpty()) return;
    m_body->setPixmap(QPixmap::fromImage(m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void QuickLookWindow::display(const QString& path, const QRect& near) {
    m_path = path;
    const QFileInfo info(path);
    m_title->setText(info.fileName());
    QPalette p = palette();
    p.setColor(QPalette::Window, QNColors::bg.resolve(this));
    p.setColor(QPalette::WindowText, QNColors::text.resolve(this));
    setPalette(p);
    setAutoFillBackground(true);
    m_image = QImageReader(path).read();
    m_body->setAlignment(Qt::AlignCenter);
    if (!m_image.isNull()) {
        m_body->clear();
    } else if (QMimeDatabase().mimeTypeForFile(info).inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        m_body->setText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4000)) : QString());
        m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        m_body->setText(info.isDir() ? QStringLiteral("Folder") : QMimeDatabase().mimeTypeForFile(info).comment());
    }
    placeBeside(near);
    fitImage();
    show();
    raise();
}

void QuickLookWindow::placeBeside(const QRect& near) {
    const QRect from = near.isNull() ? geometry() : near;
    setGeometry(placement(preferredSize, near, WorkArea::at(from.center())));
}

QRect QuickLookWindow::placement(QSize size, const QRect& near, const QRect& area) {
    if (near.isNull()) {
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(area.center());
        return WorkArea::keepInside(frame, area);
    }
    if (area.isEmpty()) return against(Side::below, size, near, area, gap);
    for (Side side : sides)
        if (const QRect r = room(side, near, area, gap); holds(r, size)) return against(side, size, near, r, gap);
    // No side has room for the whole preview: the largest copy of its shape that one of them holds.
    std::optional<std::pair<Side, QSize>> shrunk;
    for (Side side : sides) {
        const QRect r = room(side, near, area, gap);
        if (r.isEmpty()) continue;
        const QSize fitted = size.scaled(size.boundedTo(r.size()), Qt::KeepAspectRatio);
        if (fitted.width() * 2 < size.width() || fitted.height() * 2 < size.height()) continue;
        if (!shrunk || fitted.width() > shrunk->second.width()) shrunk = std::pair(side, fitted);
    }
    if (shrunk) return against(shrunk->first, shrunk->second, near, room(shrunk->first, near, area, gap), gap);
    // Not even that: the whole preview where it covers the least of the palette.
    QRect best;
    for (Side side : sides) {
        const QRect frame = against(side, size, near, area, gap);
        if (best.isNull() || coverage(frame, near) < coverage(best, near)) best = frame;
    }
    return best;
}
