/*
 * Drives a child program over its pipes: commands go to its standard input, and events come back
 * on its standard output, one JSON object a line. A page is registered under an id when it is
 * made, and handle() uses that id to find the page an event is for; links go to the opener
 * instead. Inside a page a second number, the request, pairs an answer with its waiting callback.
 * Engine and pages point at each other without owning: a page that goes first calls forget(), and
 * an engine that goes first calls engineGone().
 */
#include "CommandPalette/Views/AnswerEngineProcess.h"

#include "CommandPalette/Views/AnswerEngineProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <map>

Q_LOGGING_CATEGORY(lcAnswerProcess, "com.quorlin.CommandPalette.AIOutputView")

namespace {

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QJsonObject pageCommand(const char* op, int id) {
    return {{QLatin1String(AnswerEngineProtocol::command), QLatin1String(op)}, {QStringLiteral("id"), id}};
}

// The answer view's child that holds the engine's window and keeps it at its own size; the window follows what
// the container gives it (the engine never places it).
class PageHolder : public QWidget {
public:
    using QWidget::QWidget;
    // Null until embed() sets it, and null again by itself once reload() deletes the container, so
    // a resize in between touches nothing.
    QPointer<QWidget> container;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (container) container->setGeometry(rect());
    }
};

} // namespace

// One page of the engine, shown in the answer view through the engine's embedded window.
class RemoteAnswerPage : public AIAnswerWebPage {
public:
    RemoteAnswerPage(AnswerEngineProcess& engine, int id, QWidget* parent, Callbacks callbacks)
        : m_engine(&engine), m_id(id), m_callbacks(std::move(callbacks)) {
        m_holder = new PageHolder(parent);
    }
    ~RemoteAnswerPage() override {
        // The map is swapped out before the loop, so a callback that makes a new request cannot
        // change the map being walked.
        for (auto& [request, done] : std::exchange(m_requests, {})) done(QJsonObject());
        if (m_window && m_engine) {
            // Out of the view before the view goes: a window destroyed with its parent would be lost to the engine.
            // (The window of an engine that ended goes with its container.)
            m_window->hide();
            m_window->setParent(nullptr);
        }
        // The holder is a child of the answer view; if the view was destroyed first, the pointer
        // is null already and the delete does nothing.
        delete m_holder;
        if (m_engine) {
            // Forgotten before the close command: an event for this id that is still in the pipe
            // then finds no page and is dropped.
            m_engine->forget(m_id);
            m_engine->send(pageCommand("close", m_id));
        }
    }
    QWidget* widget() const override { return m_holder; }
    bool isReady() const override { return m_ready; }
    void setContent(const QString& markdown, const QVariantList& spans, const QVariantMap& style, int serial) override {
        QJsonObject c = pageCommand("content", m_id);
        c.insert(QStringLiteral("markdown"), markdown);
        c.insert(QStringLiteral("spans"), QJsonArray::fromVariantList(spans));
        c.insert(QStringLiteral("style"), QJsonObject::fromVariantMap(style));
        c.insert(QStringLiteral("serial"), serial);
        send(c);
    }
    void setScrolling(bool scrolls) override {
        QJsonObject c = pageCommand("scrolling", m_id);
        c.insert(QStringLiteral("on"), scrolls);
        send(c);
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        QJsonObject c = pageCommand("js", m_id);
        c.insert(QStringLiteral("script"), script);
        // An empty event has no "value", so a request that was never answered gives the callback
        // an invalid QVariant.
        request(std::move(c), [done = std::move(done)](const QJsonObject& e) { done(e.value(QStringLiteral("value")).toVariant()); });
    }
    void selectedText(std::function<void(const QString&)> done) override {
        request(pageCommand("selection", m_id), [done = std::move(done)](const QJsonObject& e) { done(e.value(QStringLiteral("text")).toString()); });
    }
    void setBackground(const QColor& colour) {
        QJsonObject c = pageCommand("background", m_id);
        c.insert(QStringLiteral("colour"), colour.name(QColor::HexArgb));
        send(c);
    }

    // From the engine.
    QWidget* holder() const { return m_holder; }
    // The program was started again: the page is made anew there, and is ready (its view sends its content)
    // once the new page says so.
    void reload() {
        m_ready = false;
        for (auto& [request, done] : std::exchange(m_requests, {})) done(QJsonObject());
        if (auto* holder = static_cast<PageHolder*>(m_holder.data()); holder && holder->container) {
            delete holder->container; // and the window of the program that ended
        }
        // embed() returns early while a window is set, so without this the new program's window
        // would not be taken.
        m_window = nullptr;
    }
    // The program ended again soon after it was started anew: the view is told, a turn later.
    void lost() {
        engineGone();
        // Run a turn later, a view that drops its page in this callback does not do so while
        // ended() is still walking the pages. With the holder as context, the call is dropped if
        // the holder goes first.
        if (m_callbacks.lost) QTimer::singleShot(0, m_holder, m_callbacks.lost);
    }
    void embed(WId id) {
        if (m_window || !m_holder) return;
        m_window = QWindow::fromWinId(id);
        // The container takes ownership of the window. That is why the destructor detaches the
        // window first, and why reload() needs to delete only the container.
        auto* container = QWidget::createWindowContainer(m_window, m_holder);
        container->setFocusPolicy(Qt::NoFocus);
        // The holder may already have its final size, with no resize event to come, so the first
        // geometry is set by hand.
        container->setGeometry(m_holder->rect());
        container->show();
        static_cast<PageHolder*>(m_holder.data())->container = container;
    }
    void handle(const QString& name, const QJsonObject& e) {
        if (name == QLatin1String("ready")) {
            m_ready = true;
            if (m_callbacks.ready) m_callbacks.ready();
        } else if (name == QLatin1String("height")) {
            if (m_callbacks.height)
                m_callbacks.height(e.value(QStringLiteral("height")).toInt(), e.value(QStringLiteral("serial")).toInt(),
                                   e.value(QStringLiteral("complete")).toBool());
        } else if (name == QLatin1String("pressed")) {
            if (m_callbacks.pressed) m_callbacks.pressed();
        } else if (name == QLatin1String("js") || name == QLatin1String("selection")) {
            const auto it = m_requests.find(e.value(QStringLiteral("request")).toInt());
            if (it == m_requests.end()) return;
            auto done = std::move(it->second);
            // Taken out of the map before it runs: if the callback destroys this page, the
            // destructor does not call it a second time with an empty event.
            m_requests.erase(it);
            done(e);
        }
    }
    // The program ended under the page: it shows nothing more and answers nothing.
    void engineGone() {
        // Cleared before the callbacks run, so one that asks again gets its empty event at once
        // instead of being stored for an engine that is gone.
        m_engine = nullptr;
        m_ready = false;
        for (auto& [request, done] : std::exchange(m_requests, {})) done(QJsonObject());
    }

private:
    void send(const QJsonObject& c) {
        if (m_engine) m_engine->send(c);
    }
    // A command the engine answers with an event of the same request; without an engine, or when it ends first,
    // `done` gets an empty event.
    void request(QJsonObject c, std::function<void(const QJsonObject&)> done) {
        if (!m_engine) return done(QJsonObject());
        // Numbers begin at 1, so an event without a "request", which reads as 0, matches no
        // waiting callback.
        const int request = ++m_lastRequest;
        m_requests[request] = std::move(done);
        c.insert(QStringLiteral("request"), request);
        send(c);
    }

    AnswerEngineProcess* m_engine;
    int m_id;
    Callbacks m_callbacks;
    QPointer<QWidget> m_holder;
    QPointer<QWindow> m_window;
    bool m_ready = false;
    int m_lastRequest = 0;
    std::map<int, std::function<void(const QJsonObject&)>> m_requests;
};

AnswerEngineProcess::AnswerEngineProcess(QString program, QObject* parent) : QObject(parent), m_program(std::move(program)) {
    // At the application's end the program is asked to quit and given a moment, so its page processes end too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Waiting below can deliver finished(); with this set, ended() lets the pages go instead
        // of starting the program again.
        m_ending = true;
        for (QProcess* process : findChildren<QProcess*>()) {
            if (process->state() == QProcess::NotRunning) continue;
            process->closeWriteChannel();
            if (!process->waitForFinished(3000)) process->kill();
        }
    });
}

AnswerEngineProcess::~AnswerEngineProcess() {
    m_ending = true;
    // The views own the pages, which may outlive this object. Once their engine pointer is
    // cleared, their destructors no longer call forget() or send().
    for (auto& [id, page] : m_pages) page->engineGone();
    // The running program and any still ending after a shut-down.
    for (QProcess* process : findChildren<QProcess*>()) {
        if (process->state() == QProcess::NotRunning) continue;
        process->closeWriteChannel();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QString AnswerEngineProcess::findProgram() {
    const QString name = QStringLiteral("QuorlinAnswerEngine");
    for (const QString& path : {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/") + name),
                                QStringLiteral(QUORLIN_ANSWER_ENGINE_BUILD_PATH)})
        if (QFileInfo(path).isExecutable()) return QFileInfo(path).absoluteFilePath();
    return {};
}

qint64 AnswerEngineProcess::processId() const {
    // A program that is still starting also counts as 0, although m_process is already set then.
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

void AnswerEngineProcess::start() {
    // Also true while the program is still starting, so calling this before each command that
    // needs the engine starts just one process.
    if (m_process) return;
    auto* process = new QProcess(this);
    // The program's error output goes to the application's own, which leaves standard output to
    // the event lines alone.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process) readEvents();
    });
    connect(process, &QProcess::finished, this, [this, process] { ended(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A program that failed to start emits no finished(), so ended() is called from here.
        // After a crash finished() does follow, and calling ended() here as well would handle it
        // twice.
        if (error == QProcess::FailedToStart) {
            qCWarning(lcAnswerProcess).noquote() << QStringLiteral("the answer engine did not start: %1").arg(process->errorString());
            ended(process);
        }
    });
    m_process = process;
    // Half a line left by the previous program would otherwise be joined to the first event of the
    // new one and spoil it.
    m_buffer.clear();
    process->start(m_program, {});
}

void AnswerEngineProcess::ended(QProcess* process) {
    // Deleted later because this runs inside one of the process's own signals.
    process->deleteLater();
    if (process != m_process) return; // shut down on purpose
    m_process = nullptr;
    if (m_ending || m_pages.empty()) {
        for (auto& [id, page] : std::exchange(m_pages, {})) page->engineGone();
        return;
    }
    // For example, a first crash starts the program again and the clock with it. A second one 12 s
    // later (12000 < 30000) loses the pages, while one after 45 s is treated like a first crash.
    if (m_restarted.isValid() && m_restarted.elapsed() < restartWindowMs) {
        qCWarning(lcAnswerProcess) << "the answer engine ended again right after it was started anew; its pages are lost";
        // With the clock invalid, a crash under pages opened later counts as a first one again.
        m_restarted.invalidate();
        for (auto& [id, page] : std::exchange(m_pages, {})) page->lost();
        return;
    }
    qCWarning(lcAnswerProcess) << "the answer engine ended unexpectedly; starting it again for the open answers";
    restart();
}

void AnswerEngineProcess::restart() {
    m_restarted.start();
    // Must come before the loop, since send() drops commands while there is no process. The pages
    // keep their ids, so the new program's events find them as before.
    start();
    for (auto& [id, page] : m_pages) {
        page->reload();
        send(pageCommandFor(id, page->holder() ? page->holder()->parentWidget() : nullptr));
    }
}

QJsonObject AnswerEngineProcess::pageCommandFor(int id, const QWidget* parent) const {
    QJsonObject c = pageCommand("page", id);
    // A view that is not laid out yet, or is gone, may give a size of 0; the program is asked for
    // at least 1 by 1.
    c.insert(QStringLiteral("width"), std::max(1, parent ? parent->width() : 1));
    c.insert(QStringLiteral("height"), std::max(1, parent ? parent->height() : 1));
    c.insert(QStringLiteral("background"), parent ? parent->palette().color(QPalette::Window).name(QColor::HexArgb) : QString());
    return c;
}

void AnswerEngineProcess::send(QJsonObject command) {
    if (!m_process) return;
    // Compact JSON holds no raw line break: one inside the markdown is written as a backslash and
    // an n. The newline added here therefore ends exactly one command.
    m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

std::unique_ptr<AIAnswerWebPage> AnswerEngineProcess::createPage(QWidget* parent, AIAnswerWebPage::Callbacks callbacks) {
    start();
    const int id = ++m_lastId;
    auto page = std::make_unique<RemoteAnswerPage>(*this, id, parent, std::move(callbacks));
    // A plain pointer: the caller owns the page, and the page's destructor takes this entry out
    // through forget().
    m_pages[id] = page.get();
    send(pageCommandFor(id, parent));
    return page;
}

void AnswerEngineProcess::prepare() {
    start();
    send({{QLatin1String(AnswerEngineProtocol::command), QStringLiteral("prepare")}});
}

void AnswerEngineProcess::shutDown() {
    if (!m_pages.empty() || !m_process) return;
    QProcess* process = m_process;
    // Cleared before the program ends, so ended() sees a shut-down on purpose, and start() can
    // launch a new program while the old one is still quitting.
    m_process = nullptr;
    process->closeWriteChannel(); // the program quits; a program that does not is ended
    // The process is the timer's context: once ended() has had it deleted, the timer goes with it.
    QTimer::singleShot(10000, process, [process] {
        if (process->state() != QProcess::NotRunning) process->kill();
    });
}

void AnswerEngineProcess::readEvents() {
    // A read may stop in the middle of a line; the piece stays in the buffer until the rest and
    // its newline arrive.
    m_buffer.append(m_process->readAllStandardOutput());
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        // A line that is not a JSON object becomes an empty one, with no name and id 0. Page ids
        // begin at 1, so it reaches no page.
        const QJsonObject event = QJsonDocument::fromJson(m_buffer.left(end)).object();
        // Removed before it is handled, so a callback that runs the event loop and gets back here
        // does not meet the same line again.
        m_buffer.remove(0, end + 1);
        handle(event);
    }
}

void AnswerEngineProcess::handle(const QJsonObject& event) {
    const QString name = event.value(QLatin1String(AnswerEngineProtocol::event)).toString();
    if (name == QLatin1String("link")) {
        const QUrl url(event.value(QStringLiteral("url")).toString());
        if (isWebLink(url) && m_opener) m_opener(url);
        return;
    }
    const auto it = m_pages.find(event.value(QStringLiteral("id")).toInt());
    if (it == m_pages.end()) return;
    // The window id travels as a string because a JSON number is read as a double, which is exact
    // only up to 2^53.
    if (name == QLatin1String("window")) it->second->embed(WId(event.value(QStringLiteral("window")).toString().toULongLong()));
    else it->second->handle(name, event);
}
