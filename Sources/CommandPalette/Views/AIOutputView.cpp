#include "CommandPalette/Views/AIOutputView.h"

#include "CommandPalette/Views/AIAnswerWebEngine.h"
#include "CommandPalette/Views/AIMarkup.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

Q_LOGGING_CATEGORY(lcAIOutput, "com.quorlin.CommandPalette.AIOutputView")

namespace {

const QString hostMarkerName = QStringLiteral("AIOutputHostMarker");

std::function<void(const QUrl&)>& linkOpener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The engine library and who uses it. The library is mapped on a worker thread (it is large); the engine is made
// on the main thread once it is there. Views that show a page count as users; after the last one goes the engine
// waits `idle` before it lets go of its pages and profile.
struct EngineState {
    enum class Load { notStarted, loading, loaded, failed } load = Load::notStarted;
    AIAnswerWebEngine* engine = nullptr;
    QList<QPointer<AIOutputView>> waiting; // shown before the library was there
    int views = 0;
    bool running = false;
    std::chrono::milliseconds idle = AIOutputView::defaultEngineIdleTime;
    QTimer* idleTimer = nullptr;
};

EngineState& engineState() {
    static EngineState state;
    return state;
}

AIAnswerWebEngineEntry loadLibrary() {
    const QString name = QStringLiteral("QuorlinAnswerEngine.so");
    for (const QString& path : {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/") + name),
                                QStringLiteral(QUORLIN_ANSWER_ENGINE_BUILD_PATH)}) {
        if (!QFile::exists(path)) continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (auto entry = reinterpret_cast<AIAnswerWebEngineEntry>(library.resolve(aiAnswerWebEngineEntryName))) return entry;
        qCWarning(lcAIOutput).noquote() << QStringLiteral("answer engine %1: %2").arg(path, library.errorString());
    }
    return nullptr;
}

// Loaded after the application object exists, the engine warns that it was not set up before; it is, right after
// (the engine's own OpenGL set-up when it is made). That one warning is left out while the library loads.
QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void withoutLateStartWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))) return;
    if (QtMessageHandler previous = previousHandler()) previous(type, context, message);
}

void scheduleShutDown();

void libraryLoaded(AIAnswerWebEngineEntry entry) {
    qInstallMessageHandler(previousHandler());
    EngineState& state = engineState();
    if (entry) {
        state.engine = entry();
        state.engine->setLinkOpener([](const QUrl& url) { linkOpener()(url); });
        state.load = EngineState::Load::loaded;
    } else {
        qCWarning(lcAIOutput) << "the answer engine library was not found; answers use the plain layout";
        state.load = EngineState::Load::failed;
    }
    const auto waiting = std::exchange(state.waiting, {});
    bool started = false;
    for (const QPointer<AIOutputView>& view : waiting)
        if (view) started = QMetaObject::invokeMethod(view, "startWebEngine");
    if (started || !state.engine) return;
    // Loaded ahead of an answer: the page starts now, and is let go again if no answer comes.
    state.engine->prepare();
    state.running = true;
    scheduleShutDown();
}

void startLoading() {
    EngineState& state = engineState();
    if (state.load != EngineState::Load::notStarted) return;
    state.load = EngineState::Load::loading;
    previousHandler() = qInstallMessageHandler(withoutLateStartWarning);
    std::thread([] {
        const AIAnswerWebEngineEntry entry = loadLibrary();
        QMetaObject::invokeMethod(qApp, [entry] { libraryLoaded(entry); }, Qt::QueuedConnection);
    }).detach();
}

void engineIdle() {
    EngineState& state = engineState();
    if (state.views > 0 || !state.running) return;
    if (state.engine) state.engine->shutDown();
    state.running = false;
    qCDebug(lcAIOutput) << "answer engine idle: pages and profile let go";
}

void scheduleShutDown() {
    EngineState& state = engineState();
    if (!state.idleTimer) {
        state.idleTimer = new QTimer(qApp);
        state.idleTimer->setSingleShot(true);
        QObject::connect(state.idleTimer, &QTimer::timeout, engineIdle);
    }
    state.idleTimer->start(state.idle);
}

} // namespace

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
    makeFallback();
}

void AIOutputView::makeFallback() {
    const QFont f = font();
    m_fallback = new QTextBrowser(this);
    m_fallback->setFrameShape(QFrame::NoFrame);
    m_fallback->setOpenLinks(false);
    m_fallback->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fallback->setFont(f);
    m_fallback->document()->setDefaultFont(f);
    m_fallback->document()->setDocumentMargin(0);
    m_fallback->viewport()->setAutoFillBackground(false);
    m_fallback->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                                  .arg((m_muted ? QNColors::textMuted(this) : QNColors::text(this)).name()));
    connect(m_fallback, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { if (isWebLink(url)) linkOpener()(url); });
    m_fallback->viewport()->installEventFilter(this);
    layout()->addWidget(m_fallback);
    m_fallback->setMarkdown(m_content);
    followFallback();
}

AIOutputView::~AIOutputView() { releasePage(); }

void AIOutputView::releasePage() {
    if (!m_page) return;
    m_page.reset();
    if (--engineState().views == 0) scheduleShutDown();
}

bool AIOutputView::webEngineAvailable() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void AIOutputView::prepareWebEngine() {
    if (webEngineAvailable()) startLoading();
}

bool AIOutputView::webEngineRunning() { return engineState().running; }

void AIOutputView::setEngineIdleTime(std::chrono::milliseconds idle) { engineState().idle = idle; }

bool AIOutputView::isPreparedHostWindow(const QWidget* window) {
    return window && window->findChild<QOpenGLWidget*>(hostMarkerName, Qt::FindDirectChildrenOnly);
}

void AIOutputView::prepareHostWindow(QWidget* window) {
    if (!webEngineAvailable() || isPreparedHostWindow(window)) return;
    auto* marker = new QOpenGLWidget(window); // never shown: it only makes the window compose through OpenGL
    marker->setObjectName(hostMarkerName);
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
    if (!m_page && !m_fallback) startWebEngine();
}

void AIOutputView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A view out of sight holds no page, so the engine can stop while it lives on in a hidden window (the closed
    // palette keeps its last answer); shown again, it makes a new page.
    releasePage();
}

void AIOutputView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fallback) followFallback();
}

void AIOutputView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_page && m_page->isReady()) sendContent();
}

bool AIOutputView::eventFilter(QObject* watched, QEvent* event) {
    if (m_fallback && watched == m_fallback->viewport() && event->type() == QEvent::MouseButtonPress) Q_EMIT pressed();
    return QWidget::eventFilter(watched, event);
}

void AIOutputView::startWebEngine() {
    if (m_page || m_fallback) return;
    EngineState& state = engineState();
    if (state.load == EngineState::Load::failed) return makeFallback();
    if (!isVisible()) return; // hidden while the library loaded: the page comes when it shows again
    // Now, while the window is being shown, rather than when the library is there and the window has the focus.
    prepareHostWindow(window());
    if (state.load != EngineState::Load::loaded) {
        if (!state.waiting.contains(this)) state.waiting.append(this);
        return startLoading();
    }
    AIAnswerWebPage::Callbacks callbacks;
    callbacks.ready = [this] { sendContent(); };
    callbacks.height = [this](int h, int serial, bool complete) {
        if (serial == m_serial) applyHeight(h, complete); // reports of content since replaced are dropped
    };
    callbacks.pressed = [this] { Q_EMIT pressed(); };
    m_page = state.engine->createPage(this, std::move(callbacks));
    ++state.views;
    state.running = true;
    if (state.idleTimer) state.idleTimer->stop();
    layout()->addWidget(m_page->widget());
    if (m_page->isReady()) sendContent();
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
    if (!m_page || !m_page->isReady()) return;
    const AIMarkup::Prepared prepared = AIMarkup::prepare(m_content);
    QVariantList spans;
    for (const auto& s : prepared.spans)
        spans.append(QVariantMap{{QStringLiteral("tex"), s.tex}, {QStringLiteral("display"), s.display}, {QStringLiteral("source"), s.source}});
    m_page->setContent(prepared.markdown, spans, style(), ++m_serial);
}

void AIOutputView::applyHeight(int contentHeight, bool complete) {
    const bool scrolled = m_contentHeight > m_maxHeight;
    m_contentHeight = contentHeight;
    const int h = std::clamp(contentHeight, 1, std::max(1, m_maxHeight));
    if ((contentHeight > m_maxHeight) != scrolled && m_page) m_page->setScrolling(contentHeight > m_maxHeight);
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
    if (!m_page) return done(QVariant());
    m_page->runJavaScript(script, std::move(done));
}
