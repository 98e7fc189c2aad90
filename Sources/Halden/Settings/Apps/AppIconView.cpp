#include "Halden/Settings/Apps/AppIconView.h"

#include "HaldenCore/UI/Icons/ApplicationIcons.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QPainter>

#include <cmath>

AppIconView::AppIconView(const QString& bundleId, qreal size, QWidget* parent)
    : QWidget(parent), m_bundleId(bundleId), m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIconView::setBundleId(const QString& bundleId) {
    if (m_bundleId == bundleId) return;
    m_bundleId = bundleId;
    update();
}

QSize AppIconView::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QIcon AppIconView::icon(const QString& bundleId) {
    if (bundleId.isEmpty()) return {};
    const std::shared_ptr<Workspace> workspace = PlatformRegistry::shared().get<Workspace>();
    if (!workspace) return {};
    const std::optional<InstalledApplication> app = workspace->application(bundleId);
    if (!app) return {};
    return ApplicationIcons::fromEntryIcon(app->iconName);
}

void AppIconView::paint(QPainter& painter, const QRectF& square, const QString& bundleId, const QWidget* colorContext) {
    paint(painter, square, icon(bundleId), colorContext);
}

void AppIconView::paint(QPainter& painter, const QRectF& square, const QIcon& found, const QWidget* colorContext) {
    if (found.isNull()) {
        SymbolIcons::paint(painter, square, QStringLiteral("app.dashed"), std::min(square.width(), square.height()),
                           QNColors::textMuted(colorContext));
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = qMax(1, qRound(std::min(square.width(), square.height())));
    const QPixmap pixmap = found.pixmap(QSize(side, side), ratio);
    if (pixmap.isNull()) return;
    // Scale the image the theme gave into the square, keeping its aspect ratio.
    const QSizeF natural = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QSizeF fitted = natural.scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center().x() - fitted.width() / 2, square.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    painter.restore();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min<qreal>(m_size, std::min(width(), height()));
    const QRectF square(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    paint(p, square, m_bundleId, this);
}
