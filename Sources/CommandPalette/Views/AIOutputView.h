#pragma once

#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class AIAnswerWebPage;
class QTextBrowser;

// An AI answer rendered as Markdown (CommonMark with tables and fenced code) with TeX math, in a web view of the
// palette's page "MathRenderer/index.html". The answer is data: raw HTML shows as text, the page loads nothing
// but its own files, links open in the default browser (http and https only). The view is 24 high until the
// page reports the content's height, then follows it up to `maxHeight` and scrolls beyond. The web engine is a
// program of its own, started the first time an answer is shown and shut down (all its processes) once no answer
// view has been shown for `engineIdleTime`. Without a display (offscreen tests) Qt's own Markdown layout stands in.
class AIOutputView : public QWidget {
    Q_OBJECT
public:
    static constexpr int initialHeight = 24;

    AIOutputView(const QString& content, int maxHeight, int fontSize, bool monospaced, bool muted,
                 QWidget* parent = nullptr);
    ~AIOutputView() override;

    void setContent(const QString& content);
    QString content() const { return m_content; }
    void setMaxHeight(int maxHeight);
    int maxHeight() const { return m_maxHeight; }
    // Height of the rendered content (the page's last report, or the stand-in's layout).
    int contentHeight() const;
    // The answer's text without markup.
    QString toPlainText() const;
    bool usesWebEngine() const { return m_page != nullptr; }
    // Why the answer shows in the plain layout although there is a display (its engine kept ending); else empty.
    QString notice() const { return m_notice; }
    static inline const QString engineLostNotice =
        QStringLiteral("The answer view stopped working, so this answer is shown without formatting.");
    // Whether this process can show the web page (a real display).
    static bool webEngineAvailable();
    // Whether the engine is up: from the first answer view shown until the views have been gone for
    // `engineIdleTime`.
    static bool webEngineRunning();
    // The engine program's process id; 0 when it does not run.
    static qint64 webEngineProcessId();
    // Starts the engine and a page ahead of the answer (an answer is on its way).
    static void prepareWebEngine();
    static void setEngineIdleTime(std::chrono::milliseconds idle);
    static constexpr std::chrono::milliseconds defaultEngineIdleTime{60000};
    // Where links go (the default browser unless replaced, e.g. by tests).
    static void setLinkOpener(std::function<void(const QUrl&)> opener);
    // The text selected in the answer, empty when none (for Copy). The page's selection lives in the engine
    // program, so `done` may be called on a later turn of the event loop.
    void selectedText(std::function<void(const QString&)> done);
    // Runs JavaScript in the page (tests look at the rendered page); `done` gets the result.
    void inspectPage(const QString& script, std::function<void(const QVariant&)> done);

Q_SIGNALS:
    void heightChanged(int height);
    // The page has drawn the whole current content and reported its height. A long answer reports its height
    // (heightChanged) as soon as the part drawn first fills `maxHeight`, before the rest is drawn.
    void rendered();
    // A mouse press inside the answer (not on a link).
    void pressed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWebEngine();
    void releasePage();
    void sendContent();
    void makeFallback();
    void engineLost();
    QString fallbackMarkdown() const;
    void applyHeight(int contentHeight, bool complete);
    void followFallback();
    QVariantMap style() const;

    QString m_content;
    int m_maxHeight;
    int m_fontSize;
    bool m_monospaced;
    bool m_muted;
    int m_contentHeight = 0;
    int m_serial = 0; // of the content sent to the page last
    std::unique_ptr<AIAnswerWebPage> m_page;
    QTextBrowser* m_fallback = nullptr;
    QString m_notice;
};
