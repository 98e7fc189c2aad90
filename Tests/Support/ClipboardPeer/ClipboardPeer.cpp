// Another application for the clipboard tests. Standard input, one command a line:
//   own <mime>=<base64> [<mime>=<base64> ...]   owns the clipboard with exactly these formats; answers "OWNED"
//   clear                                       empties the text window
//   select <base64>                             puts this UTF-8 text in the text window, all of it selected
//   activate                                    brings its window forward
// Every change of the text window's content is printed as "TEXT:<base64 of the UTF-8 text>"; pasted files arrive
// as their paths, one a line.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {
class PeerEdit : public QPlainTextEdit {
protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (!source->hasUrls()) return QPlainTextEdit::insertFromMimeData(source);
        QStringList paths;
        for (const QUrl& url : source->urls()) paths.append(url.toLocalFile());
        insertPlainText(paths.join(QLatin1Char('\n')));
    }
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return source->hasUrls() || QPlainTextEdit::canInsertFromMimeData(source);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PeerEdit edit;
    edit.setWindowTitle(QStringLiteral("Clipboard peer"));
    edit.resize(420, 200);
    QTextStream out(stdout);
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        out << "TEXT:" << edit.toPlainText().toUtf8().toBase64() << Qt::endl;
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "own") {
                auto* data = new QMimeData;
                for (qsizetype i = 1; i < words.size(); ++i) {
                    const qsizetype eq = words[i].indexOf('=');
                    if (eq > 0) data->setData(QString::fromLatin1(words[i].left(eq)), QByteArray::fromBase64(words[i].mid(eq + 1)));
                }
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
                out << "OWNED" << Qt::endl;
            } else if (words.value(0) == "clear") {
                edit.clear();
            } else if (words.value(0) == "select") {
                edit.setPlainText(QString::fromUtf8(QByteArray::fromBase64(words.value(1))));
                edit.selectAll();
            } else if (words.value(0) == "activate") {
                edit.activateWindow();
                edit.raise();
            }
        }
    });
    edit.show();
    edit.activateWindow();
    out << "READY" << Qt::endl;
    return app.exec();
}
