#include "CommandPalette/Views/AIOutputView.h"

#include "CommandPalette/Views/AIMarkup.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcAIOutput, "com.quorlin.CommandPalette.AIOutputView")

// The page's resources live in this static library: registered before the first page loads.
static void initRendererResources() { Q_INIT_RESOURCE(MathRenderer); }

namespace {

const QUrl pageUrl(QStringLiteral("qrc:/CommandPalette/MathRenderer/index.html"));

std::function<void(const QUrl&)>& linkOpener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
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

// Pages must go before their profile, and both before the engine shuts down with the application: at the end
// the views still alive lose their pages, then the profile goes.
QList<QPointer<QWebEngineView>>& liveWebViews() {
    static QList<QPointer<QWebEngineView>> views;
    return views;
}

QWebEngineProfile*& profileSlot() {
    static QWebEngineProfile* profile = nullptr;
    return profile;
}

void releaseSparePage();

void releaseWebEngine() {
    releaseSparePage();
    for (const QPointer<QWebEngineView>& view : std::as_const(liveWebViews()))
        if (view) delete view->page();
    liveWebViews().clear();
    delete profileSlot();
    profileSlot() = nullptr;
}

QWebEngineProfile* answerProfile() {
    static QWebEngineProfile* profile = [] {
        // Chromium's sandbox cannot run as root (CI): switched off for this process only.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
        qAddPostRoutine(releaseWebEngine); // runs before the engine's own clean-up, which was added earlier
        return p;
    }();
    return profile;
}

// The page stays on its own document: every other navigation is refused, web links go to the browser.
class AnswerPage : public QWebEnginePage {
public:
    explicit AnswerPage(QObject* parent) : QWebEnginePage(answerProfile(), parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && url == pageUrl && type != NavigationTypeLinkClicked) return true;
        if (type == NavigationTypeLinkClicked && isWebLink(url)) linkOpener()(url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line, const QString&) override {
        qCDebug(lcAIOutput).noquote() << QStringLiteral("page: %1 (line %2)").arg(message).arg(line);
    }
};

} // namespace

// The page's end of the web channel: content in, height reports and link clicks out.
class AIOutputBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void()> onReady;
    std::function<void(int, int, bool)> onHeight; // height, serial, whether the whole content is drawn
    std::function<void()> onPress;

    Q_INVOKABLE void pageReady() {
        m_ready = true;
        if (onReady) onReady();
    }
    Q_INVOKABLE void reportHeight(int height, int serial, bool complete) {
        if (onHeight) onHeight(height, serial, complete);
    }
    Q_INVOKABLE void pressed() {
        if (onPress) onPress();
    }
    Q_INVOKABLE void openLink(const QString& address) {
        const QUrl url(address);
        if (isWebLink(url)) linkOpener()(url);
    }
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void contentChanged(const QString& markdown, const QVariantList& spans, const QVariantMap& style, int serial);
    void scrollingChanged(bool scrolls);

private:
    bool m_ready = false;
};

AIOutputView::AIOutputView(const QString& content, int maxHeight, int fontSize, bool monospaced, bool muted, QWidget* parent)
    : QWidget(parent), m_content(content), m_maxHeight(maxHeight), m_fontSize(fontSize), m_monospaced(monospaced), m_muted(muted) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont f = monospaced ? QNFonts::monospaced(fontSize) : QNFonts::system(fontSize);
    f.setPixelSize(fontSize);
    setFont(f);
    setFixedHeight(initialHeight);
    if (webEngineAvailable()) return; // the engine starts when the view is first shown
    m_fallback = new QTextBrowser(this);
    m_fallback->setFrameShape(QFrame::NoFrame);
    m_fallback->setOpenLinks(false);
    m_fallback->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fallback->setFont(f);
    m_fallback->document()->setDefaultFont(f);
    m_fallback->document()->setDocumentMargin(0);
    m_fallback->viewport()->setAutoFillBackground(false);
    m_fallback->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                                  .arg((muted ? QNColors::textMuted(this) : QNColors::text(this)).name()));
    connect(m_fallback, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { if (isWebLink(url)) linkOpener()(url); });
    m_fallback->viewport()->installEventFilter(this);
    layout->addWidget(m_fallback);
    m_fallback->setMarkdown(m_content);
    followFallback();
}

AIOutputView::~AIOutputView() = default;

bool AIOutputView::webEngineAvailable() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void AIOutputView::prepareHostWindow(QWidget* window) {
    if (!webEngineAvailable()) return;
    auto* marker = new QOpenGLWidget(window); // never shown: it only makes the window compose through OpenGL
    marker->setObjectName(QStringLiteral("AIOutputHostMarker"));
    marker->setFixedSize(0, 0);
    marker->hide();
}

void AIOutputView::setLinkOpener(std::function<void(const QUrl&)> opener) { linkOpener() = std::move(opener); }

void AIOutputView::setContent(const QString& content) {
    m_content = content;
    if (m_fallback) {
        m_fallback->setMarkdown(content);
        return followFallback();
    }
    sendContent();
}

void AIOutputView::setMaxHeight(int maxHeight) {
    m_maxHeight = maxHeight;
    if (m_fallback) return followFallback();
    if (m_contentHeight > 0) applyHeight(m_contentHeight, false);
}

int AIOutputView::contentHeight() const {
    if (!m_fallback) return m_contentHeight;
    QTextDocument* doc = m_fallback->document();
    doc->setTextWidth(m_fallback->viewport()->width() > 0 ? m_fallback->viewport()->width() : width());
    return int(std::ceil(doc->size().height()));
}

QString AIOutputView::toPlainText() const {
    if (m_fallback) return m_fallback->toPlainText();
    QTextDocument doc;
    doc.setMarkdown(m_content);
    return doc.toPlainText();
}

void AIOutputView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_web && !m_fallback) startWebEngine();
}

void AIOutputView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fallback) followFallback();
}

void AIOutputView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_bridge && m_bridge->isReady()) sendContent();
}

bool AIOutputView::eventFilter(QObject* watched, QEvent* event) {
    if (m_fallback && watched == m_fallback->viewport() && event->type() == QEvent::MouseButtonPress) Q_EMIT pressed();
    return QWidget::eventFilter(watched, event);
}

namespace {

// A page with its bridge, loading or loaded. One spare is kept warm once the engine runs, so the next answer
// view skips the page's start.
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

} // namespace

void AIOutputView::startWebEngine() {
    static const bool registered = (initRendererResources(), true);
    Q_UNUSED(registered);
    m_web = new QWebEngineView(this);
    liveWebViews().removeAll(nullptr);
    liveWebViews().append(m_web);
    PreparedPage prepared = std::exchange(sparePage(), PreparedPage{});
    if (!prepared.page) prepared = newPage();
    prepared.page->setParent(m_web);
    m_bridge = prepared.bridge;
    m_bridge->onReady = [this] { sendContent(); };
    m_bridge->onHeight = [this](int h, int serial, bool complete) {
        if (serial == m_serial) applyHeight(h, complete); // reports of content since replaced are dropped
    };
    m_bridge->onPress = [this] { Q_EMIT pressed(); };
    m_web->setPage(prepared.page);
    m_web->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_web);
    if (m_bridge->isReady()) sendContent();
    QTimer::singleShot(0, qApp, [] {
        if (!sparePage().page && profileSlot()) sparePage() = newPage();
    });
}

QVariantMap AIOutputView::style() const {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto css = [](const QColor& c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); };
    const QVariantMap variables{
        {QStringLiteral("text"), css(m_muted ? QNColors::textMuted.resolve(this) : QNColors::text.resolve(this))},
        {QStringLiteral("muted"), css(QNColors::textMuted.resolve(this))},
        {QStringLiteral("accent"), css(QNColors::accent.resolve(this))},
        {QStringLiteral("code"), css(QNColors::glass.resolve(this))},
        {QStringLiteral("rule"), css(QNColors::glassBorder.resolve(this))},
        {QStringLiteral("font"), QStringLiteral("\"%1\", sans-serif").arg(QNFonts::system(m_fontSize).family())},
        {QStringLiteral("mono"), QStringLiteral("\"%1\", monospace").arg(fixed.family())},
        {QStringLiteral("size"), QStringLiteral("%1px").arg(m_fontSize)},
    };
    return {{QStringLiteral("variables"), variables},
            {QStringLiteral("monospaced"), m_monospaced},
            {QStringLiteral("scrolls"), m_contentHeight > m_maxHeight},
            {QStringLiteral("maxHeight"), m_maxHeight},
            {QStringLiteral("width"), width()}};
}

void AIOutputView::sendContent() {
    if (!m_bridge || !m_bridge->isReady()) return;
    const AIMarkup::Prepared prepared = AIMarkup::prepare(m_content);
    QVariantList spans;
    for (const auto& s : prepared.spans)
        spans.append(QVariantMap{{QStringLiteral("tex"), s.tex}, {QStringLiteral("display"), s.display}, {QStringLiteral("source"), s.source}});
    Q_EMIT m_bridge->contentChanged(prepared.markdown, spans, style(), ++m_serial);
}

void AIOutputView::applyHeight(int contentHeight, bool complete) {
    const bool scrolled = m_contentHeight > m_maxHeight;
    m_contentHeight = contentHeight;
    const int h = std::clamp(contentHeight, 1, std::max(1, m_maxHeight));
    if ((contentHeight > m_maxHeight) != scrolled && m_bridge) Q_EMIT m_bridge->scrollingChanged(contentHeight > m_maxHeight);
    if (h != height()) {
        setFixedHeight(h);
        Q_EMIT heightChanged(h);
    }
    if (complete) Q_EMIT rendered();
}

void AIOutputView::followFallback() {
    const int h = std::max(1, std::min(contentHeight(), m_maxHeight));
    if (h == height()) return;
    setFixedHeight(h);
    Q_EMIT heightChanged(h);
}

void AIOutputView::inspectPage(const QString& script, std::function<void(const QVariant&)> done) {
    if (!m_web) return done(QVariant());
    m_web->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
}

#include "AIOutputView.moc"
