// Another program for the palette tests: one line edit with the keyboard focus; every change of its text is
// printed on a line of its own, so a test sees keys that reached it instead of the palette.
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Other program"));
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        QTextStream out(stdout);
        out << "TEXT:" << text << Qt::endl;
    });
    edit.setGeometry(600, 600, 400, 40);
    // Focused by the window manager as a new window: an activation request of its own as well could reach the
    // manager late and take the focus back from the palette in the middle of a test.
    edit.show();
    return app.exec();
}
