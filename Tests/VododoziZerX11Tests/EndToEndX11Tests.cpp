/*
 * Follows one piece of feedback through the real parts of the application, from the palette's item
 * to the request a fake server receives. The server and the stored credential come first, then the
 * service, the settings window and the coordinator, whose callbacks lead to the service. The test
 * then draws two marks, types a note, sends it and looks into the payload, including the pixels of
 * the screenshot over the secret fields. The steps build on each other, and the waits between them
 * let the event loop do its work.
 */
#include "OverlayDesk.h"
#include "X11TestSupport.h"

#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Feedback/FeedbackService.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "Support/FakeModule.h"
#include "Support/FakeSecretStore.h"
#include "Support/FeedbackPayloadSchema.h"
#include "Support/HeadlessStart.h"
#include "VododoziZer/CanvasView.h"
#include "VododoziZer/OverlayHost.h"
#include "VododoziZer/SendPanel.h"
#include "VododoziZer/ToolbarButtons.h"
#include "VododoziZer/ToolbarView.h"

#include <QBuffer>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

const QString testsFolder = QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests");

// Cuts the data URL's prefix off by its length without comparing it, so the argument must be a
// base64 JPEG URL. Data that does not decode gives a null image, which the caller checks. The
// bytes are a local variable because the buffer only points to them.
QImage jpegOf(const QString& url) {
    QByteArray bytes = QByteArray::fromBase64(url.mid(QStringLiteral("data:image/jpeg;base64,").size()).toLatin1());
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, "jpeg").read();
}

// A press, two moves and a release, as a hand would make them. The stop halfway, (450, 160) for
// the rectangle below, gives the canvas a move before the final position.
void drag(QWidget* canvas, QPoint from, QPoint to) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

} // namespace

// From the palette's item to the server: a rectangle and an arrow on the settings window, a note, Ctrl+Enter.
TEST(FeedbackEndToEndX11, FromThePaletteToTheServer) {
    OverlayDesk desk;
    ASSERT_TRUE(desk.startWindowManager());
    // Set before the service starts, so that the server's answer is ready when the service asks
    // for its configuration.
    desk.server.answerConfig({{200, FakeFeedbackServer::config(true, false, true)}});
    QTemporaryDir folder;
    ConfigManager config(folder.path());
    config.updateConfig([&](HaldenConfig& c) {
        c.feedback.baseURL = desk.server.host().toString();
        c.github.enabled = true;
    });
    auto store = std::make_shared<FakeSecretStore>();
    // The credential is stored with the server's origin and under the key the feedback service
    // reads. It has to be in place before start(), or canSubmit() below would not become true.
    store->items.insert({KeychainManager::serviceName, FeedbackConfig::credentialKey()},
                        FeedbackConfig::Credential{*FeedbackConfig::origin(desk.server.host()), QStringLiteral("t0k3n")}.keychainValue());
    KeychainManager keychain(store);
    FeedbackService::Environment serviceEnvironment;
    serviceEnvironment.config = &config;
    serviceEnvironment.keychain = &keychain;
    FeedbackService service(serviceEnvironment);
    service.start();
    FeedbackController& controller = FeedbackController::shared();
    // The controller is shared by the whole process, and the service sets it up in the background.
    // Nothing below works until it may submit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.canSubmit(); }, 20'000));

    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    // Opens the GitHub pane because it holds a secret field; the screenshot check at the end needs
    // one in view.
    menu.showSettings(SettingsSections::github);
    QWidget* settings = menu.settingsWindow();
    ASSERT_TRUE(settings);
    settings->resize(1000, 700);
    // The settings window must be active before feedback opens, as the overlay is later expected
    // to have it as its target. This relies on the window manager started above.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QTest::qWait(300);

    ModuleCoordinator::Environment environment;
    environment.openURL = [](const QUrl&) { return true; };
    environment.hasSchemeHandler = [](const QString&) { return false; };
    environment.copyText = [](const QString&) {};
    environment.recordEvent = [](const QString&) {};
    // These two callbacks are the coordinator's only link to the feedback service. They hold it by
    // reference, so it has to outlive the coordinator.
    environment.feedbackAvailable = [&] { return service.isAvailable(); };
    environment.presentFeedback = [&](std::function<void()> openSettings) { service.present(std::move(openSettings)); };
    auto log = std::make_shared<QStringList>();
    ModuleCoordinator coordinator(config, [log](const QString& id) { return std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log); },
                                  environment);
    coordinator.onShowSettings = [&] { menu.showSettings(); };
    startHeadless([&] { coordinator.start(); });
    bool offered = false;
    // The palette must really offer the item; the notification posted below would otherwise test a
    // path no user could take.
    for (const CommandItem& item : coordinator.gatherAllItems()) offered = offered || item.id == QLatin1String("quorlin.feedback");
    ASSERT_TRUE(offered);
    // Stands in for choosing the item in the palette. The action's id, "feedback.send", differs
    // from the id of the listed item, "quorlin.feedback".
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "quorlin"}, {"actionId", "feedback.send"}});
    // Being presented is not enough: the session also needs its captured screen before marks can
    // be drawn on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isPresented() && controller.session().screen().has_value(); }, 10'000));
    auto* host = static_cast<OverlayHost*>(controller.overlay());
    ASSERT_EQ(host->target(), settings);
    ASSERT_FALSE(controller.session().screen()->image.isNull()) << "the server asks for screenshots";

    // The tool has to be chosen before each drag, as it decides which kind of mark the drag
    // creates.
    controller.setTool(Tool::rect);
    drag(host->canvas(), {300, 120}, {600, 200});
    controller.setTool(Tool::arrow);
    drag(host->canvas(), {250, 400}, {420, 300});
    ASSERT_EQ(controller.session().totalMarks(), 2);

    ToolbarView* toolbar = host->toolbar()->view();
    toolbar->sendButton()->click();
    auto* panel = static_cast<SendPanel*>(toolbar->sendPanel());
    // A person's keys go to the toolbar once it is the active window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->window()->isActiveWindow(); }, 5000));
    QTest::keyClicks(panel->noteEditor(), QStringLiteral("The token row is too tight / cramped"));
    QTest::keyClick(panel->noteEditor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.server.requests(QByteArray()).size() == 1; }, 20'000));
    // Waited for before the closing, since the thanks only shows until the overlay goes away. The
    // comparison expects the English text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->statusLine()->text() == QStringLiteral("Thanks, received."); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isPresented(); }, 5000)) << "closed after the thanks";

    const FakeHTTPServer::Request request = desk.server.requests(QByteArray()).first();
    EXPECT_EQ(request.authorization, "Bearer t0k3n");
    // The schema check runs only where its tools are available; the checks that follow hold in
    // either case.
    if (FeedbackPayloadSchema::unavailable(testsFolder).isEmpty()) {
        EXPECT_EQ(FeedbackPayloadSchema::violations(testsFolder, {request.body}), QString());
    }
    const auto payload = Json::decode<FeedbackPayload>(request.body);
    ASSERT_TRUE(payload.has_value()) << payload.error().description().toStdString();
    EXPECT_EQ(payload->note, QStringLiteral("The token row is too tight / cramped"));
    ASSERT_EQ(payload->pages.size(), 1);
    const FeedbackPage& page = payload->pages[0];
    ASSERT_EQ(page.marks.size(), 2) << "both marks carry their anchors";
    // Only a rectangle and an arrow were drawn, so what is not a rectangle must be an arrow;
    // std::get would throw for anything else. Each has two ends, and both must name an element.
    for (const Mark& m : page.marks) {
        if (const auto* r = std::get_if<Mark::Rect>(&m.shape)) {
            EXPECT_FALSE(r->a.selector.isEmpty());
            EXPECT_FALSE(r->b.selector.isEmpty());
        } else {
            const auto& a = std::get<Mark::Arrow>(m.shape);
            EXPECT_FALSE(a.from.selector.isEmpty());
            EXPECT_FALSE(a.to.selector.isEmpty());
        }
    }

    ASSERT_TRUE(page.screenshot.has_value());
    const QImage picture = jpegOf(*page.screenshot);
    ASSERT_FALSE(picture.isNull());
    // Picture pixels per window pixel. A picture 2000 wide of the 1000 wide window gives 2, and a
    // field at x 100 is then looked for at 200.
    const double r = double(picture.width()) / settings->width();
    QList<QNSettingsSecureField*> secrets = settings->findChildren<QNSettingsSecureField*>();
    ASSERT_FALSE(secrets.isEmpty()) << "the GitHub pane shows its token field";
    int checked = 0;
    for (QNSettingsSecureField* secret : secrets) {
        QWidget* field = secret->field();
        // Fields that are not visible take no part in the picture, so their positions mean nothing
        // here.
        if (!field->isVisible()) continue;
        const QRect area(field->mapTo(settings, QPoint(0, 0)), field->size());
        // Rounded outwards to whole pixels, then drawn in by 3 on each side, because JPEG blurs
        // the edge between the black area and its surroundings.
        const QRect pixels = QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r).toAlignedRect().adjusted(3, 3, -3, -3);
        for (int y = pixels.top(); y <= pixels.bottom(); y += 2)
            for (int x = pixels.left(); x <= pixels.right(); x += 2) {
                // Nearly black instead of exactly 0, since JPEG does not keep exact values. The
                // first bright pixel ends the test.
                ASSERT_LT(qGray(picture.pixel(x, y)), 40) << "secret field pixel " << x << "," << y;
                ++checked;
            }
    }
    // Without this the loops could pass by checking nothing, for instance with every field hidden.
    EXPECT_GT(checked, 0);
    coordinator.stop();
    // The shared controller lives on after this test, while the service, configuration and server
    // are local. Clearing its configuration keeps it from going on with theirs.
    controller.configure(std::nullopt, {});
}
