// The answer view's web engine: a profile that loads nothing but the page's own files, one page per view, and a
// spare page kept loading so that the next view skips the page's start. Built as a library of its own.
#include "CommandPalette/Views/AIAnswerWebEngine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcAnswerEngine, "com.quorlin.CommandPalette.AIOutputView")

static void initRendererResources() { Q_INIT_RESOURCE(MathRenderer); }

// Qt WebEngine's own set-up of the OpenGL context it shares with the windows; it runs by itself only when the
// engine is linked into the executable, before the application object exists.
namespace QtWebEngineCore {
void initialize();
}

namespace {

const QUrl pageUrl(QStringLiteral("qrc:/CommandPalette/MathRenderer/index.html"));

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

std::function<void(const QUrl&)>& linkOpener() {
    static std::function<void(const QUrl&)> opener;
    return opener;
}

void openLink(const QUrl& url) {
    if (isWebLink(url) && linkOpener()) linkOpener()(url);
}

// Only the page's own files and inline data load; anything else is refused before it leaves.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("qrc") && scheme != QLatin1String("data")) info.block(true);
    }
};

// Pages must go before their profile, and both before the engine shuts down with the application.
QList<QPointer<QWebEngineView>>& liveWebViews() {
    static QList<QPointer<QWebEngineView>> views;
    return views;
}

QWebEngineProfile*& profileSlot() {
    static QWebEngineProfile* profile = nullptr;
    return profile;
}

QWebEngineProfile* answerProfile() {
    if (profileSlot()) return profileSlot();
    auto* p = new QWebEngineProfile; // off the record: no cache or cookies on disk
    p->setUrlRequestInterceptor(new LocalOnlyInterceptor(p));
    p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = p->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    profileSlot() = p;
    return p;
}

// The page stays on its own document: every other navigation is refused, web links go to the browser.
class AnswerPage : public QWebEnginePage {
public:
    explicit AnswerPage(QObject* parent) : QWebEnginePage(answerProfile(), parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && url == pageUrl && type != NavigationTypeLinkClicked) return true;
        if (type == NavigationTypeLinkClicked) openLink(url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line, const QString&) override {
        qCDebug(lcAnswerEngine).noquote() << QStringLiteral("page: %1 (line %2)").arg(message).arg(line);
    }
};

} // namespace

// The page's end of the web channel: content in, height reports and link clicks out.
class AIOutputBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    AIAnswerWebPage::Callbacks callbacks;

    Q_INVOKABLE void pageReady() {
        m_ready = true;
        if (callbacks.ready) callbacks.ready();
    }
    Q_INVOKABLE void reportHeight(int height, int serial, bool complete) {
        if (callbacks.height) callbacks.height(height, serial, complete);
    }
    Q_INVOKABLE void pressed() {
        if (callbacks.pressed) callbacks.pressed();
    }
    Q_INVOKABLE void openLink(const QString& address) { ::openLink(QUrl(address)); }
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void contentChanged(const QString& markdown, const QVariantList& spans, const QVariantMap& style, int serial);
    void scrollingChanged(bool scrolls);

private:
    bool m_ready = false;
};

namespace {

// A page with its bridge, loading or loaded.
struct PreparedPage {
    QWebEnginePage* page = nullptr;
    AIOutputBridge* bridge = nullptr;
};

PreparedPage& sparePage() {
    static PreparedPage spare;
    return spare;
}

PreparedPage newPage() {
    auto* page = new AnswerPage(nullptr);
    page->setBackgroundColor(Qt::transparent);
    auto* bridge = new AIOutputBridge(page);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    page->setWebChannel(channel);
    page->load(pageUrl);
    return {page, bridge};
}

void releaseSparePage() {
    delete sparePage().page; // its bridge and channel with it
    sparePage() = {};
}

void releaseEverything() {
    releaseSparePage();
    for (const QPointer<QWebEngineView>& view : std::as_const(liveWebViews()))
        if (view) delete view->page();
    liveWebViews().clear();
    delete profileSlot();
    profileSlot() = nullptr;
}

class WebAnswerPage : public AIAnswerWebPage {
public:
    WebAnswerPage(QWidget* parent, Callbacks callbacks) {
        m_view = new QWebEngineView(parent);
        liveWebViews().removeAll(nullptr);
        liveWebViews().append(m_view);
        PreparedPage prepared = std::exchange(sparePage(), PreparedPage{});
        if (!prepared.page) prepared = newPage();
        prepared.page->setParent(m_view);
        m_bridge = prepared.bridge;
        m_bridge->callbacks = std::move(callbacks);
        m_view->setPage(prepared.page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        // The next view's page starts loading once this one is on its way.
        QTimer::singleShot(0, qApp, [] {
            if (!sparePage().page && profileSlot()) sparePage() = newPage();
        });
    }
    ~WebAnswerPage() override {
        if (!m_view) return;
        liveWebViews().removeAll(m_view);
        delete m_view->page(); // the page before the view that shows it
        delete m_view;
    }
    QWidget* widget() const override { return m_view; }
    bool isReady() const override { return m_bridge && m_bridge->isReady(); }
    void setContent(const QString& markdown, const QVariantList& spans, const QVariantMap& style, int serial) override {
        if (m_bridge) Q_EMIT m_bridge->contentChanged(markdown, spans, style, serial);
    }
    void setScrolling(bool scrolls) override {
        if (m_bridge) Q_EMIT m_bridge->scrollingChanged(scrolls);
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        if (!m_view || !m_view->page()) return done(QVariant());
        m_view->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
    }

private:
    QPointer<QWebEngineView> m_view;
    QPointer<AIOutputBridge> m_bridge;
};

class WebEngine : public AIAnswerWebEngine {
public:
    WebEngine() {
        // Chromium's sandbox cannot run as root (CI): switched off for this process only.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        initRendererResources();
        QtWebEngineCore::initialize();
        qAddPostRoutine(releaseEverything); // runs before the engine's own clean-up, which was added earlier
    }
    void setLinkOpener(std::function<void(const QUrl&)> opener) override { linkOpener() = std::move(opener); }
    std::unique_ptr<AIAnswerWebPage> createPage(QWidget* parent, AIAnswerWebPage::Callbacks callbacks) override {
        return std::make_unique<WebAnswerPage>(parent, std::move(callbacks));
    }
    void prepare() override {
        if (!sparePage().page) sparePage() = newPage();
    }
    void shutDown() override {
        releaseSparePage();
        liveWebViews().removeAll(nullptr);
        if (!liveWebViews().isEmpty()) return; // a view still shows a page of this profile
        // After the pages' own clean-up, which finishes on a later turn of the event loop.
        if (profileSlot()) profileSlot()->deleteLater();
        profileSlot() = nullptr;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT AIAnswerWebEngine* quorlinAnswerWebEngine() {
    static WebEngine engine;
    return &engine;
}

#include "AnswerWebEngine.moc"
