/*
 * Checks that text recognition brings tesseract into the process only on first use, stays on the
 * calling thread, and reports itself unavailable when its module is missing. The loading check
 * needs a process in which nothing has used the library yet, so a parent test starts a child run
 * and judges it by exit code and output. The helpers read the process's own state from /proc and
 * draw the pictures to recognise.
 */
#include "Platform/Linux/LoadedTextRecognizer.h"

#include "Support/ChildTestRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <atomic>
#include <thread>

namespace {

// /proc/self/maps names the files mapped into this process, so part of a library's file name is
// enough. The answer is also false when the file can't be opened.
bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Gives -1 when the status can't be read or has no such line. mid(8) skips the eight characters of
// "Threads:".
int threadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    return -1;
}

QImage lines(const QStringList& texts) {
    // Each text gets 50 pixels of height: three make an image 210 high with baselines at 60, 110
    // and 160.
    QImage image(900, 60 + 50 * int(texts.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < texts.size(); ++i) p.drawText(30, 60 + 50 * i, texts[i]);
    return image;
}

} // namespace

// In a fresh process: nothing of tesseract is loaded until the first call, and a recognition runs on the calling
// thread alone.
TEST(LoadedTextRecognizerChild, LoadsOnFirstUseAndRecognisesOnOneThread) {
    if (ChildTestRun::role() != QStringLiteral("recognizer")) GTEST_SKIP() << "runs as a child process";
    ASSERT_FALSE(mapped("libtesseract")) << "tesseract is in the process before it is used";
    LoadedTextRecognizer recognizer;
    if (!recognizer.isAvailable()) GTEST_SKIP() << "no English recognition data";
    EXPECT_TRUE(mapped("libtesseract"));

    const QImage picture = lines({QStringLiteral("Quarterly report"), QStringLiteral("Budget approved"),
                                  QStringLiteral("Meeting on Friday")});
    // Taken before the watcher starts, which is why the limit at the end allows one thread more.
    const int before = threadCount();
    std::atomic<bool> done = false;
    std::atomic<int> most = before;
    std::thread watch([&] {
        while (!done) {
            most = std::max(most.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto pieces = recognizer.recognize(picture);
    // The watcher loops until this is set, so join would otherwise wait for ever. Both come before
    // the ASSERT, whose early return would destroy a thread that is still joinable and end the
    // program.
    done = true;
    watch.join();
    ASSERT_TRUE(pieces);
    QStringList texts;
    for (const RecognizedPiece& piece : *pieces) texts << piece.text;
    EXPECT_EQ(texts, (QStringList{"Quarterly report", "Budget approved", "Meeting on Friday"}));
    EXPECT_LE(most - before, 1) << "threads while recognising: " << most << ", before: " << before << " (the watcher is one)";
}

TEST(LoadedTextRecognizer, TesseractComesOnlyWithTheFirstUseAndKeepsToOneThread) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("LoadedTextRecognizerChild.*"), QStringLiteral("recognizer"));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A run whose filter matches no test can also exit with 0, so the output must show that the
    // child's test passed or was skipped.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")) || output.contains(QStringLiteral("[  SKIPPED ]")))
        << output.toStdString();
}

TEST(LoadedTextRecognizer, AMissingModuleMeansNoRecognition) {
    LoadedTextRecognizer recognizer({QStringLiteral("/nonexistent/libQuorlinTesseract.so")});
    EXPECT_FALSE(recognizer.isAvailable());
    EXPECT_EQ(recognizer.recognize(lines({QStringLiteral("Hello")})), std::nullopt);
}
