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
// page reports the content's height, then follows it up to `maxHeight` and scrolls beyond. The web engine is
// loaded the first time an answer is shown, and its pages and profile are let go once no answer view has been
// shown for `engineIdleTime`. Without a display (offscreen tests) Qt's own Markdown layout stands in.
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
    // Whether this process can show the web page (a real display).
    static bool webEngineAvailable();
    // Whether the engine's profile is up: from the first answer view shown until the views have been gone for
    // `engineIdleTime`.
    static bool webEngineRunning();
    // Starts mapping the engine's library in the background (an answer is on its way); shown views wait for it.
    static void prepareWebEngine();
    static void setEngineIdleTime(std::chrono::milliseconds idle);
    static constexpr std::chrono::milliseconds defaultEngineIdleTime{60000};
    // The web view composes through OpenGL, and a window that learns of that while shown is created anew by Qt
    // (a new native window: QEvent::WinIdChange, without the old one's focus and properties). A window that is
    // about to show answers calls this before it is shown; until then it draws without OpenGL.
    static void prepareHostWindow(QWidget* window);
    static bool isPreparedHostWindow(const QWidget* window);
    // Where links go (the default browser unless replaced, e.g. by tests).
    static void setLinkOpener(std::function<void(const QUrl&)> opener);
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
    Q_INVOKABLE void startWebEngine();
    void releasePage();
    void sendContent();
    void makeFallback();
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
};
