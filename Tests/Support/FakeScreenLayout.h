#pragma once

#include "Platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

// Screens as a test sets them, in the window system's bottom-up space, primary first.
class FakeScreenLayout : public ScreenLayout {
public:
    QList<ScreenFrame> screenList;
    std::optional<int> mainIndex;
    bool compositing = false;

    QList<ScreenFrame> screens() override { return screenList; }
    std::optional<int> mainScreenIndex() override { return mainIndex; }
    bool compositingActive() override { return compositing; }
    // The toolkit's desk, its primary screen's top-left corner where the window space starts.
    QRect toolkitRect(const QRectF& windowRect) override {
        const QScreen* primary = QGuiApplication::primaryScreen();
        return windowRect.translated(primary ? QPointF(primary->geometry().topLeft()) : QPointF()).toAlignedRect();
    }
};
