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
    layout->addWidget(m_title);
    layout->addWidget(m_body, 1);
    resize(640, 480);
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

void QuickLookWindow::display(const QString& path, const QRect& near) {
    m_path = path;
    const QFileInfo info(path);
    m_title->setText(info.fileName());
    QPalette p = palette();
    p.setColor(QPalette::Window, QNColors::bg.resolve(this));
    p.setColor(QPalette::WindowText, QNColors::text.resolve(this));
    setPalette(p);
    setAutoFillBackground(true);
    const QImage image = QImageReader(path).read();
    if (!image.isNull()) {
        m_body->setPixmap(QPixmap::fromImage(image.scaled(600, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else if (QMimeDatabase().mimeTypeForFile(info).inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        m_body->setText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4000)) : QString());
        m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        m_body->setText(info.isDir() ? QStringLiteral("Folder") : QMimeDatabase().mimeTypeForFile(info).comment());
    }
    const QRect from = near.isNull() ? geometry() : near;
    setGeometry(placement(size(), near, WorkArea::at(from.center())));
    show();
    raise();
}

QRect QuickLookWindow::placement(QSize size, const QRect& near, const QRect& area) {
    QRect frame(QPoint(0, 0), size);
    if (near.isNull()) {
        frame.moveCenter(area.center());
    } else {
        frame.moveTopLeft(QPoint(near.left() + (near.width() - size.width()) / 2, near.bottom() + 1 + gap));
        if (!area.isEmpty() && frame.bottom() > area.bottom() && near.top() - gap - size.height() >= area.top())
            frame.moveBottom(near.top() - 1 - gap);
    }
    return WorkArea::keepInside(frame, area);
}
