// Another application for the dictation context tests. Prints the window id ("0x...") once the window is on the
// screen and drawn, then stays until it is killed.
//   quorlin-context-peer --field TEXT --select START LENGTH   a focused line edit with a selection
//   quorlin-context-peer --lines "first|second|third"           large black lines on white
//   quorlin-context-peer --primary TEXT                          a window whose program owns the primary selection
// --size WxH sets the window's size (640x260), --font-px N the lines' pixel size (32).
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Calls `then` once, a turn after the watched widget's first paint (its picture has gone to the X server by then).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> then) : m_then(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_then) QTimer::singleShot(0, this, std::exchange(m_then, nullptr));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const QString& name, int offset = 1) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + offset < args.size() ? args.at(i + offset) : QString();
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Context Peer"));
    auto* layout = new QVBoxLayout(&window);
    window.setStyleSheet(QStringLiteral("background: white; color: black;"));
    QLineEdit* field = nullptr;
    if (args.contains(QStringLiteral("--field"))) {
        field = new QLineEdit(value(QStringLiteral("--field")));
        field->setAccessibleName(QStringLiteral("Message"));
        layout->addWidget(field);
    }
    if (args.contains(QStringLiteral("--lines"))) {
        for (const QString& line : value(QStringLiteral("--lines")).split(QLatin1Char('|'))) {
            auto* label = new QLabel(line);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(args.contains(QStringLiteral("--font-px")) ? value(QStringLiteral("--font-px")).toInt() : 32);
            label->setFont(font);
            layout->addWidget(label);
        }
    }
    layout->setSpacing(0);
    const QStringList size = value(QStringLiteral("--size")).split(QLatin1Char('x'));
    if (size.size() == 2) window.resize(size[0].toInt(), size[1].toInt());
    else window.resize(640, 260);
    window.move(0, 0);
    FirstPaint drawn([&] {
        std::printf("0x%llx\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    window.installEventFilter(&drawn);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        if (field) {
            window.activateWindow();
            field->setFocus();
            field->setSelection(value(QStringLiteral("--select")).toInt(), value(QStringLiteral("--select"), 2).toInt());
        }
        if (args.contains(QStringLiteral("--primary")))
            QGuiApplication::clipboard()->setText(value(QStringLiteral("--primary")), QClipboard::Selection);
    });
    return app.exec();
}
