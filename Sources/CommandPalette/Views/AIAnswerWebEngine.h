#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// The web engine behind the answer view lives in a library of its own, loaded when the first answer is shown: a
// process that never shows one neither maps the engine nor starts its processes.

// One answer page in a web view.
class AIAnswerWebPage {
public:
    struct Callbacks {
        std::function<void()> ready;                                // the page can take content
        std::function<void(int height, int serial, bool complete)> height; // complete: the whole content is drawn
        std::function<void()> pressed;                              // a mouse press inside the page, not on a link
        // The engine ended under the page again soon after it was started anew for it: the page shows nothing
        // more (called on a later turn of the event loop; the page may be deleted then).
        std::function<void()> lost;
    };
    virtual ~AIAnswerWebPage() = default; // deletes the web view
    virtual QWidget* widget() const = 0;
    virtual bool isReady() const = 0;
    virtual void setContent(const QString& markdown, const QVariantList& spans, const QVariantMap& style, int serial) = 0;
    virtual void setScrolling(bool scrolls) = 0;
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // The text selected in the page (empty when none).
    virtual void selectedText(std::function<void(const QString&)> done) = 0;
};

class AIAnswerWebEngine {
public:
    virtual ~AIAnswerWebEngine() = default;
    // Where links clicked in any page go (web links only reach it).
    virtual void setLinkOpener(std::function<void(const QUrl&)> opener) = 0;
    // A page in a new web view, a child of `parent`; a page prepared earlier is used when one is ready.
    virtual std::unique_ptr<AIAnswerWebPage> createPage(QWidget* parent, AIAnswerWebPage::Callbacks callbacks) = 0;
    // Starts the profile and a spare page ahead of the first view.
    virtual void prepare() = 0;
    // Lets go of the spare page and the profile, so the engine's page processes end; the next page starts anew.
    virtual void shutDown() = 0;
};

// The library's one exported function.
using AIAnswerWebEngineEntry = AIAnswerWebEngine* (*)();
inline constexpr const char* aiAnswerWebEngineEntryName = "quorlinAnswerWebEngine";
