#include "CommandPalette/Views/AIOutputView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(a.view->usesWebEngine());
    QSignalSpy rendered(a.view, &AIOutputView::rendered);
    ASSERT_TRUE(a.waitRendered(rendered)) << "the page never reported its height";
    EXPECT_GE(a.eval(QStringLiteral("document.querySelectorAll('#content .katex .mfrac').length")).toInt(), 1);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content table td').length")).toInt(), 2);
    EXPECT_EQ(a.eval(QStringLiteral("document.querySelectorAll('#content script, #content b').length")).toInt(), 0);
    EXPECT_TRUE(a.eval(QStringLiteral("document.getElementById('content').textContent")).toString().contains("<script>"));
    EXPECT_NE(a.eval(QStringLiteral("document.title")).toString(), "owned");
    EXPECT_GT(a.view->height(), AIOutputView::initialHeight);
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
