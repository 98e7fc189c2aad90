#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>

class UserDefaults;

// The top-level settings window: opens centred on the screen under the pointer at a moderate size, keeps its
// frame (title bar included) inside that screen's work area, and remembers the size it was closed at.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{880, 640};
    static constexpr QSize minimumSize{700, 500};
    static inline const QString sizeKey = QStringLiteral("settingsWindow.size");

    explicit SettingsWindow(UserDefaults& defaults, QWidget* parent = nullptr);

    // Where the client area goes: `wanted` (shrunk to fit) centred in `workArea` with the frame inside it.
    static QRect placement(const QRect& workArea, QSize wanted, const QMargins& frame);
    // Sizes and places the window on the screen under the pointer; call before show().
    void placeOnPointerScreen();
    // Shows the window in front with the keyboard focus, minimized or not: what every way in does.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    UserDefaults& m_defaults;
    bool m_frameChecked = false;
};
