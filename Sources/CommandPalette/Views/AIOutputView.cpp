/*
 * Shows an AI answer either as a page of the separate web engine or, where that is not to be had,
 * in a plain text browser. A view starts with neither when the engine may be used; showing it
 * creates the page, and hiding it gives the page up. Content is sent once the page is ready, and
 * the page reports heights back, which set the widget's fixed height up to its limit. All views
 * share one engine state, which counts the open pages and shuts the engine down after an idle
 * time.
 */
#include "CommandPalette/Views/AIOutputView.h"

#include "CommandPalette/Views/AIAnswerWebEngine.h"
#include "CommandPalette/Views/AIMarkup.h"
#include "CommandPalette/Views/AnswerEngineLifetime.h"
#include "CommandPalette/Views/AnswerEngineProcess.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcAIOutput, "com.quorlin.CommandPalette.AIOutputView")

namespace {

// One opener for all views and both layouts. The engine's callback looks it up at each click, so a
// replacement also works for pages already open.
std::function<void(const QUrl&)>& linkOpener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// Decides which links of the plain layout may leave it: "mailto:" or "file:" links and web
// addresses without a host are dropped without a message.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Declared ahead because the exit routine inside EngineState needs it: qAddPostRoutine takes a
// plain function pointer, so its lambda cannot capture the state.
struct EngineState;
EngineState& engineState();

// The engine and who uses it. It runs as a program of its own (AnswerEngineProcess), started for the first
// answer; views that show a page count as users, and after the last one goes the engine waits the idle time before
// it is shut down, which ends all its processes.
struct EngineState {
    // Set before the search, so a missing program is looked for and logged once, not for each
    // answer.
    bool looked = false; // for the engine's program
    std::unique_ptr<AnswerEngineProcess> engine;
    QTimer* idleTimer = nullptr;
    // The lifetime object only decides when; starting the timer, stopping it and shutting down are
    // handed in as functions. Stopping checks the pointer, since the timer may not have been made
    // yet.
    AnswerEngineLifetime lifetime{AIOutputView::defaultEngineIdleTime,
                                  {[this](std::chrono::milliseconds idle) { timer()->start(idle); },
                                   [this] { if (idleTimer) idleTimer->stop(); }},
                                  [this] {
                                      // Shutting down keeps the engine object, so get() hands out
                                      // the same one for the next answer.
                                      if (engine) engine->shutDown();
                                      qCDebug(lcAIOutput) << "answer engine idle: shut down";
                                  }};

    // Made on first use and owned by the application object, which must therefore exist by then.
    QTimer* timer() {
        if (!idleTimer) {
            idleTimer = new QTimer(qApp);
            idleTimer->setSingleShot(true);
            QObject::connect(idleTimer, &QTimer::timeout, qApp, [this] { lifetime.timerFired(); });
        }
        return idleTimer;
    }
    // The engine, or none when its program is missing (answers then use the plain layout).
    AnswerEngineProcess* get() {
        if (!looked) {
            looked = true;
            const QString program = AnswerEngineProcess::findProgram();
            if (program.isEmpty()) {
                qCWarning(lcAIOutput) << "the answer engine program was not found; answers use the plain layout";
            } else {
                engine = std::make_unique<AnswerEngineProcess>(program);
                engine->setLinkOpener([](const QUrl& url) { linkOpener()(url); });
                // Ended with the application object, while it can still wait for the program to quit.
                qAddPostRoutine([] { engineState().engine.reset(); });
            }
        }
        return engine.get();
    }
};

EngineState& engineState() {
    static EngineState state;
    return state;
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
    // A provisional height until the content has been measured or the page reports one.
    setFixedHeight(initialHeight);
    if (webEngineAvailable()) return; // the engine starts when the view is first shown
    makeFallback();
}

// Switches the view to the plain layout. A set m_fallback is what the other methods test, and it
// also keeps showEvent() from asking for the engine again.
void AIOutputView::makeFallback() {
    const QFont f = font();
    m_fallback = new QTextBrowser(this);
    m_fallback->setFrameShape(QFrame::NoFrame);
    // The browser must not follow links itself; clicks arrive as anchorClicked, where the link is
    // checked first.
    m_fallback->setOpenLinks(false);
    m_fallback->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fallback->setFont(f);
    m_fallback->document()->setDefaultFont(f);
    m_fallback->document()->setDocumentMargin(0);
    m_fallback->viewport()->setAutoFillBackground(false);
    m_fallback->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                                  .arg((m_muted ? QNColors::textMuted(this) : QNColors::text(this)).name()));
    connect(m_fallback, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { if (isWebLink(url)) linkOpener()(url); });
    // Mouse presses go to the viewport, not to the browser around it, so the filter sits there.
    m_fallback->viewport()->installEventFilter(this);
    layout()->addWidget(m_fallback);
    m_fallback->setMarkdown(fallbackMarkdown());
    followFallback();
}

QString AIOutputView::fallbackMarkdown() const {
    return m_notice.isEmpty() ? m_content : QStringLiteral("*%1*\n\n%2").arg(m_notice, m_content);
}

// The engine kept ending under this view: it shows the answer in the plain layout, saying why.
void AIOutputView::engineLost() {
    // The report comes on a later turn of the event loop, when the view may have been hidden and
    // its page already released.
    if (!m_page) return;
    releasePage();
    m_contentHeight = 0;
    m_notice = engineLostNotice;
    makeFallback();
    m_fallback->show(); // the view is on screen already
}

AIOutputView::~AIOutputView() { releasePage(); }

// Pairs each viewOpened() with one viewClosed(): the check makes a second call, such as the
// destructor's after a hide, do nothing. The page is deleted before the lifetime hears of it.
void AIOutputView::releasePage() {
    if (!m_page) return;
    m_page.reset();
    engineState().lifetime.viewClosed();
}

// Looks at the platform plugin only. A missing engine program shows up later, in startWebEngine(),
// which then falls back.
bool AIOutputView::webEngineAvailable() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void AIOutputView::prepareWebEngine() {
    if (!webEngineAvailable()) return;
    EngineState& state = engineState();
    if (AnswerEngineProcess* engine = state.get()) {
        engine->prepare();
        // No view is open yet, so the lifetime is told of the start separately.
        state.lifetime.prepared();
    }
}

bool AIOutputView::webEngineRunning() { return engineState().lifetime.running(); }

qint64 AIOutputView::webEngineProcessId() {
    const EngineState& state = engineState();
    // Reads the engine directly instead of through get(), so that asking does not search for or
    // create it; the answer is 0 until it exists.
    return state.engine ? state.engine->processId() : 0;
}

void AIOutputView::setEngineIdleTime(std::chrono::milliseconds idle) { engineState().lifetime.setIdleTime(idle); }

void AIOutputView::setLinkOpener(std::function<void(const QUrl&)> opener) { linkOpener() = std::move(opener); }

void AIOutputView::setContent(const QString& content) {
    m_content = content;
    if (m_fallback) {
        m_fallback->setMarkdown(fallbackMarkdown());
        return followFallback();
    }
    // Without a ready page this sends nothing; the stored content goes out when the page reports
    // ready.
    sendContent();
}

void AIOutputView::setMaxHeight(int maxHeight) {
    m_maxHeight = maxHeight;
    if (m_fallback) return followFallback();
    // A height of 0 means no report has come yet. Nothing new was drawn, so `complete` is false
    // and rendered() is not emitted.
    if (m_contentHeight > 0) applyHeight(m_contentHeight, false);
}

int AIOutputView::contentHeight() const {
    if (!m_fallback) return m_contentHeight;
    QTextDocument* doc = m_fallback->document();
    // The height depends on the wrapping width, so that is set first. The widget's own width
    // stands in while the viewport has none.
    doc->setTextWidth(m_fallback->viewport()->width() > 0 ? m_fallback->viewport()->width() : width());
    return int(std::ceil(doc->size().height()));
}

QString AIOutputView::toPlainText() const {
    // With a notice shown, the browser's text would include it, so the answer alone is converted
    // in a separate document.
    if (m_fallback && m_notice.isEmpty()) return m_fallback->toPlainText();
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
    // A new width wraps the text anew and so changes its height.
    if (m_fallback) followFallback();
}

void AIOutputView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The colours travel to the page as values along with the content, so a palette change has to
    // send both again.
    if (event->type() == QEvent::PaletteChange && m_page && m_page->isReady()) sendContent();
}

bool AIOutputView::eventFilter(QObject* watched, QEvent* event) {
    // The press is only reported, not consumed, so selecting text and clicking links in the
    // browser still work.
    if (m_fallback && watched == m_fallback->viewport() && event->type() == QEvent::MouseButtonPress) Q_EMIT pressed();
    return QWidget::eventFilter(watched, event);
}

void AIOutputView::startWebEngine() {
    if (m_page || m_fallback) return;
    if (!isVisible()) return; // the page comes when the view shows
    EngineState& state = engineState();
    AnswerEngineProcess* engine = state.get();
    if (!engine) return makeFallback();
    AIAnswerWebPage::Callbacks callbacks;
    callbacks.ready = [this] { sendContent(); };
    callbacks.height = [this](int h, int serial, bool complete) {
        // For example, when content 8 has replaced content 7, a late height for 7 must not resize
        // the view.
        if (serial == m_serial) applyHeight(h, complete); // reports of content since replaced are dropped
    };
    callbacks.pressed = [this] { Q_EMIT pressed(); };
    // This callback may run after the view is gone, so it holds a guarded pointer instead of
    // `this`.
    callbacks.lost = [self = QPointer<AIOutputView>(this)] {
        if (self) self->engineLost();
    };
    m_page = engine->createPage(this, std::move(callbacks));
    state.lifetime.viewOpened();
    layout()->addWidget(m_page->widget());
    // A page prepared earlier may be ready already. A ready signal during createPage() would have
    // found m_page still empty, so the content is sent here.
    if (m_page->isReady()) sendContent();
}

// Collects what the page needs for its look: colours as CSS values, such as "rgba(0,0,0,1)" for
// opaque black, then fonts and sizes. "scrolls" goes by the last height known, which is 0 before
// the first report.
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
    // Each sending gets a new serial number, by which the height callback tells current reports
    // from outdated ones.
    m_page->setContent(prepared.markdown, spans, style(), ++m_serial);
}

void AIOutputView::applyHeight(int contentHeight, bool complete) {
    const bool scrolled = m_contentHeight > m_maxHeight;
    m_contentHeight = contentHeight;
    // The inner max keeps the bounds in order, which std::clamp requires, even for a limit of 0.
    // With a limit of 400, content of 900 gives 400 and empty content gives 1.
    const int h = std::clamp(contentHeight, 1, std::max(1, m_maxHeight));
    // The page is told only when the content crosses the limit: with a limit of 300, going from
    // 280 to 320 turns scrolling on, and from 320 to 400 sends nothing.
    if ((contentHeight > m_maxHeight) != scrolled && m_page) m_page->setScrolling(contentHeight > m_maxHeight);
    if (h != height()) {
        setFixedHeight(h);
        Q_EMIT heightChanged(h);
    }
    // Emitted after the new height is in place, and also when the height stayed the same.
    if (complete) Q_EMIT rendered();
}

void AIOutputView::followFallback() {
    const int h = std::max(1, std::min(contentHeight(), m_maxHeight));
    // This also ends the loop in which setFixedHeight() causes a resize event that calls this
    // method again.
    if (h == height()) return;
    setFixedHeight(h);
    Q_EMIT heightChanged(h);
}

void AIOutputView::selectedText(std::function<void(const QString&)> done) {
    // Qt separates selected paragraphs with U+2029, which is turned into line feeds here. This
    // answer comes at once, as does the empty one without a page; a page answers through the
    // callback.
    if (m_fallback) return done(m_fallback->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    if (!m_page) return done(QString());
    m_page->selectedText(std::move(done));
}

void AIOutputView::inspectPage(const QString& script, std::function<void(const QVariant&)> done) {
    // Without a page the caller still gets its answer, an invalid QVariant, so it is not left
    // waiting.
    if (!m_page) return done(QVariant());
    m_page->runJavaScript(script, std::move(done));
}
