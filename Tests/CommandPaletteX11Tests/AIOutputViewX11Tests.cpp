#include "CommandPalette/Views/AIOutputView.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

bool engineMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

qint64 parentOf(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// Every process this one started, and theirs: the engine program and its page processes.
QList<qint64> descendants() {
    QHash<qint64, qint64> parents;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (numeric) parents.insert(id, parentOf(pid));
    }
    QList<qint64> family{qint64(getpid())}, out;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (family.contains(it.value()) && !family.contains(it.key())) {
                family.append(it.key());
                out.append(it.key());
                grew = true;
            }
    }
    return out;
}

// An answer view in a window of its own on the test display, waiting for the page to draw.
struct ShownAnswer {
    QWidget window;
    AIOutputView* view;

    ShownAnswer(const QString& text, int maxHeight) {
        window.resize(520, 600);
        view = new AIOutputView(text, maxHeight, 15, false, false, &window);
        view->setGeometry(0, 0, 500, view->height());
        QObject::connect(view, &AIOutputView::heightChanged, &window, [this](int h) { view->resize(500, h); });
        window.show();
    }
    bool waitRendered(QSignalSpy& spy, int ms = 30000) { return !spy.isEmpty() || spy.wait(ms); }
    QVariant eval(const QString& script) {
        QVariant result;
        bool done = false;
        view->inspectPage(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result;
    }
};

TEST(AIOutputPage, RendersMathTablesAndRawHtmlAsText) {
    ShownAnswer a(QStringLiteral("Half is $\\frac{1}{2}$.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n<script>document.title='owned'</script> <b>bold?</b>"), 360);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered)) << "the page never reported its height";
    ASSERT_TRUE(a.view->usesWebEngine());
    EXPECT_GE(a.eval(QStringLiteral("document.querySelectorAll('#content .katex .mfrac').length")).toInt(), 1);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content table td').length")).toInt(), 2);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content script, #content b').length")).toInt(), 0);
    EXPECT_TRUE(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().contains("<script>"));
    EXPECT_NE(a.eval(QStringLiteral("document.title")).toString(), "owned");
    EXPECT_GT(a.view->height(), AIOutputView::initialHeight);
}

// The engine is a program of its own, started for the first answer shown: this process never maps it. Once no
// answer has been shown for the idle time, also while a hidden view lives on, the program and every process it
// started end; the next answer starts it again.
TEST(AIOutputPage, EngineComesWithTheFirstAnswerAndAllItsProcessesEndWhenIdle) {
    if (AIOutputView::webEngineRunning()) GTEST_SKIP() << "an earlier test in this process started the engine";
    AIOutputView::setEngineIdleTime(std::chrono::milliseconds(300));
    QWidget idleWindow;
    auto* unshown = new AIOutputView(QStringLiteral("not shown"), 200, 15, false, false, &idleWindow);
    QCoreApplication::processEvents();
    EXPECT_EQ(AIOutputView::webEngineProcessId(), 0) << "a view that was never shown starts nothing";
    EXPECT_FALSE(unshown->usesWebEngine());

    qint64 engine = 0;
    {
        ShownAnswer a(QStringLiteral("First **answer**"), 200);
        QSignalSpy rendered(a.view, &AIOutputView::rendered);
        ASSERT_TRUE(a.waitRendered(rendered));
        EXPECT_TRUE(AIOutputView::webEngineRunning());
        engine = AIOutputView::webEngineProcessId();
        EXPECT_GT(engine, 0);
        EXPECT_TRUE(descendants().contains(engine));
        EXPECT_GE(descendants().size(), 2) << "the program and its page processes";
        EXPECT_FALSE(engineMapped()) << "the engine runs in this process";
    }
    EXPECT_TRUE(AIOutputView::webEngineRunning()) << "the idle time has not passed yet";
    ASSERT_TRUE(waitUntil([] { return !AIOutputView::webEngineRunning(); }, 5000));
    EXPECT_TRUE(waitUntil([] { return descendants().isEmpty(); }, 15000)) << descendants().size() << " engine processes left";

    ShownAnswer again(QStringLiteral("Second **answer**"), 200);
    QSignalSpy rendered(again.view, &AIOutputView::rendered);
    ASSERT_TRUE(again.waitRendered(rendered)) << "the engine did not start again";
    EXPECT_TRUE(AIOutputView::webEngineRunning());
    EXPECT_NE(AIOutputView::webEngineProcessId(), engine);

    // A view kept in a hidden window (the closed palette keeps its last answer) holds no page, and draws again
    // when its window comes back.
    again.window.hide();
    ASSERT_TRUE(waitUntil([] { return !AIOutputView::webEngineRunning(); }, 5000)) << "a hidden answer kept the engine";
    EXPECT_TRUE(waitUntil([] { return descendants().isEmpty(); }, 15000)) << descendants().size() << " engine processes left";
    EXPECT_FALSE(again.view->usesWebEngine());
    rendered.clear();
    again.window.show();
    ASSERT_TRUE(again.waitRendered(rendered)) << "the answer did not draw again";
    EXPECT_TRUE(again.view->usesWebEngine());
    EXPECT_TRUE(AIOutputView::webEngineRunning());
}

// The engine program killed under an open answer is started again and the answer drawn anew; killed again right
// after, the answer shows in the plain layout with a notice instead of starting it over and over. A later answer
// starts the engine again.
TEST(AIOutputPage, EngineKilledUnderAnOpenAnswerComesBackOnceThenTheAnswerSaysSo) {
    ShownAnswer a(QStringLiteral("The **answer** before the crash"), 200);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered));
    const qint64 first = AIOutputView::webEngineProcessId();
    ASSERT_GT(first, 0);

    // The engine that drew each time the answer was drawn (a late report of the first drawing names the first).
    QList<qint64> drawnBy;
    QObject::connect(a.view, &AIOutputView::rendered, &a.window, [&] { drawnBy.append(AIOutputView::webEngineProcessId()); });
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return std::any_of(drawnBy.cbegin(), drawnBy.cend(), [&](qint64 p) { return p != first; }); }, 30000))
        << "the answer was not drawn again";
    const qint64 second = AIOutputView::webEngineProcessId();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(a.view->usesWebEngine());
    EXPECT_TRUE(a.view->notice().isEmpty());
    EXPECT_EQ(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().trimmed(), "The answer before the crash");

    ASSERT_EQ(::kill(pid_t(second), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !a.view->usesWebEngine(); }, 10000)) << "the view still holds a page";
    EXPECT_EQ(a.view->notice(), AIOutputView::engineLostNotice);
    auto* plain = a.view->findChild<QTextBrowser*>();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->toPlainText().startsWith(AIOutputView::engineLostNotice));
    EXPECT_TRUE(plain->toPlainText().contains("The answer before the crash"));
    EXPECT_EQ(a.view->toPlainText().trimmed(), "The answer before the crash");
    EXPECT_EQ(AIOutputView::webEngineProcessId(), 0) << "the engine was started over again";

    ShownAnswer later(QStringLiteral("A later answer"), 200);
    QSignalSpy laterRendered(later.view, &AIOutputView::rendered);
    ASSERT_TRUE(later.waitRendered(laterRendered)) << "the next answer did not start the engine";
    EXPECT_GT(AIOutputView::webEngineProcessId(), 0);
}

TEST(AIOutputPage, HeightFollowsTheContentUpToTheMaximumThenScrolls) {
    QString longText;
    for (int i = 0; i < 60; ++i) longText += QStringLiteral("- item %1\n").arg(i);
    ShownAnswer a(QStringLiteral("one line"), 120);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered));
    const int shortHeight = a.view->height();
    EXPECT_GT(shortHeight, 5);
    EXPECT_LT(shortHeight, 60);
    rendered.clear();
    a.view->setContent(longText);
    ASSERT_TRUE(a.waitRendered(rendered));
    EXPECT_EQ(a.view->height(), 120);
    EXPECT_GT(a.view->contentHeight(), 120);
    EXPECT_EQ(a.eval(QStringLiteral("document.body.classList.contains('scrolls')")).toBool(), true);
}

// A capped answer scrolls with a slim bar in the page's own colours, not the engine's wide light one (a white
// bar with arrows inside a dark panel).
TEST(AIOutputPage, ScrollBarOfACappedAnswerIsSlimAndWithoutArrows) {
    QString longText;
    for (int i = 0; i < 60; ++i) longText += QStringLiteral("- item %1\n").arg(i);
    ShownAnswer a(longText, 120);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered));
    ASSERT_EQ(a.eval(QStringLiteral("document.body.classList.contains('scrolls')")).toBool(), true);
    const int bar = a.eval(QStringLiteral("Math.max(document.body.offsetWidth - document.body.clientWidth,"
                                          " window.innerWidth - document.documentElement.clientWidth)")).toInt();
    EXPECT_GT(bar, 0); // it does scroll
    EXPECT_LE(bar, 6);
    EXPECT_EQ(a.eval(QStringLiteral("getComputedStyle(document.body, '::-webkit-scrollbar-button').display")).toString(),
              "none");
}

// A long answer: a reference link whose definition stands at the very end, and many paragraphs between.
QString longAnswer(int paragraphs) {
    QString text = QStringLiteral("See [the source][ref].\n\n");
    for (int i = 0; i < paragraphs; ++i) text += QStringLiteral("Paragraph %1 with *emphasis* and $x_{%1}$.\n\n").arg(i);
    return text + QStringLiteral("[ref]: https://example.com/end\n");
}

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(AIOutputPage, LongAnswerIsDrawnWholeAfterItsHeightIsReported) {
    ShownAnswer a(longAnswer(3000), 200);
    QSignalSpy heights(a.view, &AIOutputView::heightChanged);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered));
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_EQ(a.view->height(), 200);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content > p').length")).toInt(), 3001);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content .katex').length")).toInt(), 3000);
    EXPECT_TRUE(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().contains("Paragraph 2999 with emphasis"));
    // The definition at the end resolves the link at the start, and no placeholder text is left of it.
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelector('#content a').href")).toString(), "https://example.com/end");
    EXPECT_FALSE(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().contains("[ref]"));
    EXPECT_EQ(a.view->contentHeight(), a.eval(QStringLiteral("Math.ceil(document.getElementById('content').getBoundingClientRect().height)")).toInt());
    EXPECT_GT(a.view->contentHeight(), 3000 * 10);
}

TEST(AIOutputPage, ContentReplacedWhileALongAnswerIsDrawnStaysReplaced) {
    ShownAnswer a(longAnswer(6000), 200);
    QSignalSpy heights(a.view, &AIOutputView::heightChanged);
    ASSERT_TRUE(!heights.isEmpty() || heights.wait(30000));
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    a.view->setContent(QStringLiteral("A short answer."));
    ASSERT_TRUE(a.waitRendered(rendered));
    settle(500); // steps of the long answer that were still due must not come back
    EXPECT_EQ(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().trimmed(), "A short answer.");
    EXPECT_LT(a.view->height(), 60);
    EXPECT_LT(a.view->contentHeight(), 60);
}

TEST(AIOutputPage, OnlyWebLinksLeaveAndNeverInsideTheView) {
    QList<QUrl> opened;
    AIOutputView::setLinkOpener([&](const QUrl& url) { opened.append(url); });
    ShownAnswer a(QStringLiteral("[site](https://example.com/a) [ftp](ftp://example.com/b) [js](javascript:alert(1))"), 200);
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered));
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content a').length")).toInt(), 2); // no javascript: link
    a.eval(QStringLiteral("document.querySelectorAll('#content a').forEach(l => l.click()); 1"));
    QElapsedTimer t;
    t.start();
    while (opened.isEmpty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    EXPECT_TRUE(a.eval(QStringLiteral("location.href")).toString().startsWith("qrc:"));
    AIOutputView::setLinkOpener([](const QUrl&) {});
}

} // namespace
