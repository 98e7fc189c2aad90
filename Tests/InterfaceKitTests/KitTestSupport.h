#pragma once

#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

// Sets the shared appearance setting for one test and restores "auto" afterwards.
class AppearanceScope {
public:
    explicit AppearanceScope(const QString& setting) { AppearanceService::shared().setAppearanceSetting(setting); }
    ~AppearanceScope() { AppearanceService::shared().setAppearanceSetting(QStringLiteral("auto")); }
};

// Shows a widget off screen at a size and lets its layouts settle.
inline void showAt(QWidget& widget, QSize size) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();
    if (widget.layout()) widget.layout()->activate();
    QApplication::processEvents();
    QApplication::processEvents();
}

// The colour of the pixel at `point` when the widget is rendered.
inline QColor renderedPixel(QWidget& widget, QPoint point) { return widget.grab().toImage().pixelColor(point); }
