// The palette's content in its states: web and clipboard hints, the AI chat (answer, thinking, error), the
// shortcut help, the Open With chooser, a repository's actions, the commit message, the clipboard details,
// a running timer and the lines of empty lists. Each view has a view model of its own over a sample configuration.
#include "PaletteGallery.h"

#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "CommandPalette/PaletteContentView.h"
#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/Tools/TimerPaletteMode.h"
#include "CommandPalette/Tools/WhatsAppPaletteMode.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

// The row's action is its id behind "gallery.", so "c1" becomes "gallery.c1"; a row that needs
// another action sets actionId again afterwards.
CommandItem item(const QString& id, const QString& title, CommandItem::Category category, const QString& moduleId, const QString& icon) {
    CommandItem i;
    i.id = id;
    i.title = title;
    i.category = category;
    i.moduleId = moduleId;
    i.actionId = QStringLiteral("gallery.") + id;
    i.iconSystemName = icon;
    return i;
}

// A timer with constant answers: a countdown is running, the stopwatch is not, and no query finds
// a timer item. Nothing here reads a clock, so the remaining time in the row is fixed text and
// pictures stay alike from run to run.
class GalleryTimer : public PaletteTimer {
public:
    bool isTimerLikeQuery(const QString&) override { return false; }
    QList<CommandItem> searchItems(const QString&) override { return {}; }
    std::optional<CommandItem> unreadableItem(const QString&) override { return std::nullopt; }
    bool isCountdownRunning() const override { return true; }
    bool isStopwatchRunning() const override { return false; }
    QList<CommandItem> activeItems() const override {
        CommandItem tea = item(QStringLiteral("timer.active"), QStringLiteral("Tea — 3:42 remaining"), CommandItem::Category::command,
                               QStringLiteral("timer"), QStringLiteral("timer"));
        // Replaces the "gallery.timer.active" that item() has just filled in.
        tea.actionId = QStringLiteral("timer.cancel");
        return {tea};
    }
    int tickCount() const override { return 0; }
};

// File actions that touch no file. The chooser gets a list of applications, and the remaining
// calls either do nothing or return an empty or false result.
class GalleryFileActions : public PaletteFileActions {
public:
    // The path is ignored, so the sample file need not exist and the list does not depend on what
    // is installed.
    QList<App> compatibleApps(const QString&) override {
        return {{QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), QString()},
                {QStringLiteral("Firefox ESR"), QStringLiteral("firefox-esr"), QString()},
                {QStringLiteral("Image Viewer"), QStringLiteral("org.gnome.eog"), QString()}};
    }
    void openWith(const QString&, const QString&) override {}
    void quickLook(const QString&) override {}
    void copyFile(const QString&) override {}
    void openInTerminal(const QString&) override {}
    void showInfo(const QString&) override {}
    void reveal(const QString&) override {}
    std::optional<QString> duplicate(const QString&) override { return std::nullopt; }
    bool moveToTrash(const QString&) override { return false; }
    void moveTo(const QString&) override {}
    void copyTo(const QString&) override {}
    void removeFromIndex(const QString&) override {}
    void insertIntoIndex(const QString&) override {}
};

// Paints a gradient from corner to corner and encodes it as PNG in memory, so the clipboard sample
// needs no image file.
QByteArray sampleImage() {
    // A QImage made from a size starts with undefined pixels; the fill below covers its whole
    // rectangle.
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 200);
    g.setColorAt(0, QColor(0x5E, 0x5C, 0xE6));
    g.setColorAt(1, QColor(0xBF, 0x5A, 0xF2));
    p.fillRect(image.rect(), g);
    // Painting ends before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A card-sized host: the content view on the gallery's background.
QWidget* palette(const std::function<void(PaletteViewModel&, HaldenConfig&)>& setUp) {
    // The host has no parent here, so it belongs to the caller. The model and the view get it as
    // their parent and go when it goes.
    auto* host = new QWidget;
    // Shared, because the model's provider is called after this function has returned. The
    // provider captures the pointer and hands out a copy of the current values, so later changes
    // to the configuration reach the model at its next read.
    auto config = std::make_shared<HaldenConfig>();
    auto* model = new PaletteViewModel([config] { return *config; }, std::make_unique<FrecencyTracker>(QString(), nullptr), QString(), host);
    config->webSearch.sites = HaldenConfig().webSearch.sites;
    // Runs before the view exists: what it sets is already in the model when the view is built,
    // and what needs the view has to be put off with a timer.
    setUp(*model, *config);
    // Lets the model read the configuration again, now with the changes made by setUp, such as
    // whatsapp.enabled.
    model->refreshConfig();
    PaletteContentView::Environment env;
    // With empty callbacks the palette cannot close itself or act after a command; work passed to
    // afterClosing is dropped.
    env.dismiss = [] {};
    env.postExecuted = [](const QVariantMap&) {};
    env.afterClosing = [](int, std::function<void()>) {};
    auto* view = new PaletteContentView(*model, env, host);
    // Keeps the view at the host's top left corner in its preferred size. The host gets that size
    // as a minimum and may be larger.
    auto fit = [host, view](QSize size) { view->setGeometry(QRect(QPoint(0, 0), size)); host->setMinimumSize(size); };
    QObject::connect(view, &PaletteContentView::preferredSizeChanged, host, fit);
    // The first fit is made by hand, as the signal was connected after the view had been
    // constructed.
    fit(view->preferredSize());
    // Waits for the event loop, when the host has been handed to the caller. The host as context
    // cancels the call if it is destroyed earlier.
    QTimer::singleShot(0, host, [setUp, model] { Q_EMIT model->changed(); });
    return host;
}

} // namespace

// The entries hold functions, so listing the sections builds no widget; a palette comes into being
// when its section's function is called, with a new model and configuration every time.
QList<GallerySection> paletteGallerySections() {
    const QSize size(700, 560);
    return {
        {QStringLiteral("palette-web-hints"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // Put off until the event loop runs, because palette() creates the view after
                 // this function. The model is the context object, so the captured reference is
                 // not used once the model is gone.
                 QTimer::singleShot(0, &m, [&m] {
                     m.setActiveFilterMode(FilterMode::web());
                     m.setSearchText(QString());
                 });
             });
         }},
        {QStringLiteral("palette-clipboard-hints"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 CommandItem shot = item(QStringLiteral("c1"), QStringLiteral("Image 320×200"), CommandItem::Category::clipboard,
                                         QStringLiteral("clipboard"), QStringLiteral("photo"));
                 // One PNG serves as the row's preview and, through the provider below, as the
                 // full image; its 320×200 pixels agree with the row's title.
                 const QByteArray png = sampleImage();
                 shot.imagePreview = png;
                 shot.detailMetadata = QMap<QString, QString>{{QStringLiteral("entryId"), QStringLiteral("e1")},
                                                              {QStringLiteral("contentType"), QStringLiteral("image")},
                                                              {QStringLiteral("copied"), QStringLiteral("2 minutes ago")}};
                 CommandItem text = item(QStringLiteral("c2"), QStringLiteral("git log --oneline | head"), CommandItem::Category::clipboard,
                                         QStringLiteral("clipboard"), QStringLiteral("doc.plaintext"));
                 // Captures the bytes by value, since the provider outlives this function, and
                 // returns them whatever entry is asked for.
                 m.fullImageDataProvider = [png](const QString&) { return std::optional<QByteArray>(png); };
                 m.setItems({shot, text});
                 QTimer::singleShot(0, &m, [&m] {
                     m.setActiveFilterMode(FilterMode::clipboard());
                     m.setSearchText(QString());
                 });
             });
         }},
        {QStringLiteral("palette-chat-answer"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // Answers at once by calling done before it returns, with no network. The text
                 // combines a formula, a table and a code block to show how each is rendered. It
                 // is set before the chat is entered, so the question finds a provider.
                 m.aiChatProvider = [](const QList<AIChatMessage>&, auto done) {
                     done(QStringLiteral("The integral is $\\int_0^1 x^2\\,dx = \\frac{1}{3}$.\n\n| n | n² |\n|---|---|\n| 2 | 4 |\n| 3 | 9 |\n\n"
                                         "```sh\necho done\n```"),
                          QString());
                 };
                 m.enterAIChatMode(QStringLiteral("What is the integral of x² from 0 to 1?"));
             });
         }},
        {QStringLiteral("palette-chat-thinking"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // Never calls done, so the request stays open and the thinking state lasts as
                 // long as the section is shown.
                 m.aiChatProvider = [](const QList<AIChatMessage>&, auto) {};
                 m.enterAIChatMode(QStringLiteral("Summarise the meeting notes"));
                 // A follow-up typed while the first answer is still pending.
                 m.setSearchText(QStringLiteral("and the action items?"));
             });
         }},
        {QStringLiteral("palette-chat-error"), size, [] {
             // No aiChatProvider is set here, unlike in the two sections above; that is how the
             // question ends in the error state.
             return palette([](PaletteViewModel& m, HaldenConfig&) { m.enterAIChatMode(QStringLiteral("Hello?")); });
         }},
        {QStringLiteral("palette-help"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) { m.showShortcutHelp = true; });
         }},
        {QStringLiteral("palette-open-with"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // Comes before enterOpenWith, so the chooser has the sample applications to list.
                 m.fileActions = std::make_shared<GalleryFileActions>();
                 m.enterOpenWith(QStringLiteral("/home/user/Documents/report.txt"));
                 // Counted from 0: the second application, Firefox ESR, is highlighted. It is set
                 // after entering so that entering cannot override it.
                 m.openWithSelectedIndex = 1;
             });
         }},
        {QStringLiteral("palette-github"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 QList<CommandItem> rows;
                 const char* names[][2] = {{"Open local folder", "folder"}, {"Open on GitHub", "globe"}, {"Git Pull", "arrow.down.circle"},
                                           {"Git Commit & Push", "checkmark.circle"}};
                 int n = 0;
                 for (const auto& [title, icon] : names) {
                     // The id takes n before the increment and the shortcut takes it after: the
                     // first row has id "0" and "Ctrl+1", the fourth "3" and "Ctrl+4".
                     CommandItem r = item(QString::number(n), QString::fromUtf8(title), CommandItem::Category::command,
                                          QStringLiteral("github"), QString::fromLatin1(icon));
                     r.shortcutHint = QStringLiteral("Ctrl+%1").arg(++n);
                     rows.append(r);
                 }
                 m.openSubView(std::make_shared<GitHubRepositoryActions>(QStringLiteral("quorlin/quorlin"), rows));
             });
         }},
        {QStringLiteral("palette-commit"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 auto commit = std::make_shared<GitHubCommitMessage>(QStringLiteral("/home/user/src/quorlin"));
                 // Filled in before the view opens, so the section shows a written message and not
                 // an empty field.
                 commit->message = QStringLiteral("Fix the palette's shortcut help");
                 m.openSubView(commit);
             });
         }},
        {QStringLiteral("palette-empty-commands"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // There is one command to search, and its title does not match "break", which
                 // leaves the list empty.
                 m.setItems({item(QStringLiteral("s"), QStringLiteral("Lock Screen"), CommandItem::Category::command, QStringLiteral("app"),
                                  QStringLiteral("terminal"))});
                 // Goes through handleSearchInput, as typed text would, so that the leading ">" is
                 // interpreted and not just shown.
                 QTimer::singleShot(0, &m, [&m] { m.handleSearchInput(QStringLiteral(">break")); });
             });
         }},
        {QStringLiteral("palette-empty-contacts"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig& c) {
                 // Switched on before the mode is installed. The search below waits for the event
                 // loop, and by then palette() has called refreshConfig, so the model knows the
                 // setting.
                 c.whatsapp.enabled = true;
                 WhatsAppPaletteMode::install(m);
                 QTimer::singleShot(0, &m, [&m] { m.handleSearchInput(QStringLiteral("wa anna")); });
             });
         }},
        {QStringLiteral("palette-timer"), size, [] {
             return palette([](PaletteViewModel& m, HaldenConfig&) {
                 // The mode works on the constant timer above, so the Tea countdown appears beside
                 // the ordinary row without a real timer running.
                 m.installModeProvider(std::make_shared<TimerPaletteMode>(std::make_shared<GalleryTimer>()));
                 m.setItems({item(QStringLiteral("s"), QStringLiteral("Open Settings"), CommandItem::Category::system, QStringLiteral("app"),
                                  QStringLiteral("gearshape"))});
             });
         }},
    };
}
