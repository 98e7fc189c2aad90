/*
 * Runs the gallery in one of two ways: with --render it writes the sections as PNG files, prints
 * the list of files and quits, and otherwise it opens a window and stays in the event loop.
 */
#include "Gallery.h"

#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"
#include "HaldenCore/UI/Modifiers/QNFocusRing.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorlinGallery"));
    QNFocusRing::install(); // keyboard focus shows as in the application
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Every interface-kit component in the dark and the light appearance."));
    parser.addHelpOption();
    QCommandLineOption render(QStringLiteral("render"), QStringLiteral("Write PNG files of every section to <folder> and quit."),
                              QStringLiteral("folder"));
    parser.addOption(render);
    // Ends the program itself for --help or an unknown option.
    parser.process(app);

    if (parser.isSet(render)) {
        const QStringList files = renderGallery(parser.value(render));
        QTextStream out(stdout);
        for (const QString& file : files) out << file << '\n';
        // No file written counts as failure, so a calling script sees status 1.
        return files.isEmpty() ? 1 : 0;
    }
    installHaldenHUDWindow();
    QWidget* window = makeGalleryWindow();
    window->show();
    return app.exec();
}
