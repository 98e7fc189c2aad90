// The answer view's web engine, a program of its own: a profile that loads nothing but the page's own files, one
// page per answer view, and a spare page kept loading so that the next view skips the page's start. The
// application starts it for its answers and ends it when none has been shown for a while; its pages are windows
// that the application embeds in its answer views. It reads commands and writes events as JSON lines on its
// standard input and output (AnswerEngineProtocol.h); it quits when its input closes.
#include "CommandPalette/Views/AIAnswerWebEngine.h"
#include "CommandPalette/Views/AnswerEngineProtocol.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <map>
#include <memory>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcAnswerEngine, "com.quorlin.CommandPalette.AIOutputView")

namespace {

const QUrl pageUrl(QStringLiteral("qrc:/CommandPalette/MathRenderer/index.html"));

// The keys pressed while the pointer is over a page go to the panel that shows it: the X server gives them to the
// window under the pointer when that lies inside the focused window, so a page window that selects them would
// take them from the panel (Escape left the preview open). Without them selected here they go on to the
// application's window around the page.
void leaveKeysToTheEmbedder(QWidget* view) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const auto window = xcb_window_t(view->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes) return;
    const quint32 mask = attributes->your_event_mask & ~quint32(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    free(attributes);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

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
        // A window the application embeds: it never takes the keyboard focus from the application's window, and
        // until it is embedded it is out of sight and out of the window manager's hands.
        m_view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint);
        m_view->setAttribute(Qt::WA_ShowWithoutActivating);
        liveWebViews().removeAll(nullptr);
        liveWebViews().append(m_view);
        PreparedPage prepared = std::exchange(sparePage(), PreparedPage{});
        if (!prepared.page) prepared = newPage();
        prepared.page->setParent(m_view);
        m_bridge = prepared.bridge;
        m_bridge->callbacks = std::move(callbacks);
        m_view->setPage(prepared.page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
    }
    ~WebAnswerPage() override {
        if (!m_view) return;
        liveWebViews().removeAll(m_view);
        delete m_view->page(); // the page before the view that shows it
        delete m_view;
    }
    QWidget* widget() const override { return m_view; }
    void setCallbacks(Callbacks callbacks) {
        if (m_bridge) m_bridge->callbacks = std::move(callbacks);
    }
    void setBackground(const QColor& colour) {
        if (m_view && m_view->page()) m_view->page()->setBackgroundColor(colour);
    }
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
    void selectedText(std::function<void(const QString&)> done) override {
        done(m_view && m_view->page() ? m_view->page()->selectedText() : QString());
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


// The application's end: commands in on standard input, events out on standard output.
class EngineHost : public QObject {
public:
    EngineHost() : m_input(0, QSocketNotifier::Read) {
        m_spareTimer.setSingleShot(true);
        m_spareTimer.setInterval(250);
        connect(&m_spareTimer, &QTimer::timeout, this, [this] { prepareSpare(); });
        m_closedTimer.setSingleShot(true);
        m_closedTimer.setInterval(500);
        connect(&m_closedTimer, &QTimer::timeout, this, [this] { m_closed.clear(); });
        m_engine.setLinkOpener([this](const QUrl& url) { send({{QLatin1String(AnswerEngineProtocol::event), QStringLiteral("link")}, {QStringLiteral("url"), url.toString()}}); });
        connect(&m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
    }
    ~EngineHost() override {
        m_pages.clear();
        m_closed.clear();
        m_spare.reset();
        releaseEverything();
    }

private:
    void readInput() {
        char chunk[65536];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) { // the application let go of the engine (or is gone)
            m_input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_buffer.append(chunk, qsizetype(n));
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QJsonObject command = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            handle(command);
        }
    }
    void send(const QJsonObject& event) {
        const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
        for (qsizetype at = 0; at < line.size();) {
            const ssize_t n = ::write(1, line.constData() + at, size_t(line.size() - at));
            if (n <= 0) return;
            at += n;
        }
    }
    QJsonObject pageEvent(const char* name, int id) const {
        return {{QLatin1String(AnswerEngineProtocol::event), QLatin1String(name)}, {QStringLiteral("id"), id}};
    }
    void handle(const QJsonObject& c) {
        using namespace AnswerEngineProtocol;
        const QString op = c.value(QLatin1String(command)).toString();
        const int id = c.value(QStringLiteral("id")).toInt();
        if (op == QLatin1String("prepare")) return prepareSpare();
        if (op == QLatin1String("page")) return makePage(id, c);
        const auto it = m_pages.find(id);
        if (it == m_pages.end()) return;
        WebAnswerPage& page = *it->second;
        if (op == QLatin1String("content")) {
            page.setContent(c.value(QStringLiteral("markdown")).toString(), c.value(QStringLiteral("spans")).toArray().toVariantList(),
                            c.value(QStringLiteral("style")).toObject().toVariantMap(), c.value(QStringLiteral("serial")).toInt());
        } else if (op == QLatin1String("scrolling")) {
            page.setScrolling(c.value(QStringLiteral("on")).toBool());
        } else if (op == QLatin1String("background")) {
            page.setBackground(QColor::fromString(c.value(QStringLiteral("colour")).toString()));
        } else if (op == QLatin1String("js")) {
            const int request = c.value(QStringLiteral("request")).toInt();
            page.runJavaScript(c.value(QStringLiteral("script")).toString(), [this, id, request](const QVariant& value) {
                QJsonObject e = pageEvent("js", id);
                e.insert(QStringLiteral("request"), request);
                e.insert(QStringLiteral("value"), QJsonValue::fromVariant(value));
                send(e);
            });
        } else if (op == QLatin1String("selection")) {
            const int request = c.value(QStringLiteral("request")).toInt();
            page.selectedText([this, id, request](const QString& text) {
                QJsonObject e = pageEvent("selection", id);
                e.insert(QStringLiteral("request"), request);
                e.insert(QStringLiteral("text"), text);
                send(e);
            });
        } else if (op == QLatin1String("close")) {
            // Out of sight now, destroyed a moment later: the application often opens the next view at once.
            it->second->widget()->hide();
            m_closed.push_back(std::move(it->second));
            m_pages.erase(it);
            m_closedTimer.start();
        }
    }
    // The next view, made and drawing out of sight, so that an answer view only embeds it.
    void prepareSpare() {
        if (m_spare) return;
        m_spare = std::make_unique<WebAnswerPage>(nullptr, AIAnswerWebPage::Callbacks{});
        m_spare->widget()->setGeometry(-20000, -20000, m_lastSize.width(), m_lastSize.height());
        m_spare->widget()->show();
    }
    void makePage(int id, const QJsonObject& c) {
        AIAnswerWebPage::Callbacks callbacks;
        callbacks.ready = [this, id] { send(pageEvent("ready", id)); };
        callbacks.height = [this, id](int height, int serial, bool complete) {
            QJsonObject e = pageEvent("height", id);
            e.insert(QStringLiteral("height"), height);
            e.insert(QStringLiteral("serial"), serial);
            e.insert(QStringLiteral("complete"), complete);
            send(e);
        };
        callbacks.pressed = [this, id] { send(pageEvent("pressed", id)); };
        m_lastSize = QSize(std::max(1, c.value(QStringLiteral("width")).toInt()), std::max(1, c.value(QStringLiteral("height")).toInt()));
        prepareSpare();
        std::unique_ptr<WebAnswerPage> page = std::move(m_spare);
        page->setCallbacks(std::move(callbacks));
        page->setBackground(QColor::fromString(c.value(QStringLiteral("background")).toString()));
        page->widget()->resize(m_lastSize);
        leaveKeysToTheEmbedder(page->widget());
        QJsonObject e = pageEvent("window", id);
        e.insert(QStringLiteral("window"), QString::number(quint64(page->widget()->winId())));
        const bool ready = page->isReady();
        m_pages[id] = std::move(page);
        send(e);
        if (ready) send(pageEvent("ready", id));
        // The next view once this one has drawn its answer: made at once, it would hold this one's content up.
        m_spareTimer.start();
    }

    WebEngine m_engine;
    std::unique_ptr<WebAnswerPage> m_spare;
    QSize m_lastSize{600, 24};
    QTimer m_spareTimer;
    std::vector<std::unique_ptr<WebAnswerPage>> m_closed;
    QTimer m_closedTimer;
    QSocketNotifier m_input;
    QByteArray m_buffer;
    std::map<int, std::unique_ptr<WebAnswerPage>> m_pages;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        EngineHost host;
        status = app.exec();
    }
    return status;
}

#include "AnswerWebEngine.moc"
