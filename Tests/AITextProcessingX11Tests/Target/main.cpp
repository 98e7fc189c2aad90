// A program of its own for the AI text action tests: one line edit holding the text given on the command line,
// all of it selected; every change of the text is printed on a line of its own.
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("AI target"));
    edit.setText(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    edit.selectAll();
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) {
        QTextStream out(stdout);
        out << "TEXT:" << text << Qt::endl;
    });
    edit.resize(400, 40);
    edit.show();
    edit.activateWindow();
    QTextStream(stdout) << "READY" << Qt::endl;
    return app.exec();
}
