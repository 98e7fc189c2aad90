#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class AIOutputBridge;
class QTextBrowser;
class QWebEngineView;

// An AI answer rendered as Markdown (CommonMark with tables and fenced code) with TeX math, in a web view of the
// palette's page "MathRenderer/index.html". The answer is data: raw HTML shows as text, the page loads nothing
// but its own files, links open in the default browser (http and https only). The view is 24 high until the
// page reports the content's height, then follows it up to `maxHeight` and scrolls beyond. The web engine
// starts the first time an answer is shown. Without a display (offscreen tests) Qt's own Markdown layout
// stands in.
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
    bool usesWebEngine() const { return m_web != nullptr; }
    // Whether this process can show the web page (a real display).
    static bool webEngineAvailable();
    // A window shown before its first answer view appears calls this before it is first shown: the web view
    // composes through OpenGL, and a window that only learns of that later is created anew by Qt, which loses
    // its keyboard focus (and closes a palette).
    static void prepareHostWindow(QWidget* window);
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
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWebEngine();
    void sendContent();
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
    QWebEngineView* m_web = nullptr;
    AIOutputBridge* m_bridge = nullptr;
    QTextBrowser* m_fallback = nullptr;
};
