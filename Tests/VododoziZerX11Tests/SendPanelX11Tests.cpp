// The send panel under openbox, driven as a person does: the model chosen with the mouse, then Ctrl+Enter from
// the keyboard, whichever of the panel's controls has the focus; Tab from the note through the panel.
#include "OverlayDesk.h"
#include "X11Person.h"
#include "X11TestSupport.h"

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "VododoziZer/OverlayHost.h"
#include "VododoziZer/Protocol.h"
#include "VododoziZer/SendPanel.h"
#include "VododoziZer/ToolbarButtons.h"
#include "VododoziZer/ToolbarView.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

class SendPanelX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager()) << "openbox is needed";
        ASSERT_TRUE(OverlayDesk::showActive(desk.window));
        desk.server.answerConfig({{200, FakeFeedbackServer::config(true, false, false,
                                                                   R"(,"models":{"default":"sonnet","choices":["haiku","sonnet","opus"]})")}});
        desk.controller.configure(FeedbackClient(desk.server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().config() && session().config()->models; }, 20'000));
        ASSERT_TRUE(desk.controller.present(std::nullopt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().screen().has_value(); }, 10'000));
        ToolbarView* toolbar = static_cast<OverlayHost*>(desk.controller.overlay())->toolbar()->view();
        toolbar->sendButton()->click(); // opens the panel and makes the toolbar the key window
        panel = static_cast<SendPanel*>(toolbar->sendPanel());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel && panel->isVisible() && panel->window()->isActiveWindow(); }, 5000));
    }
    FeedbackSession& session() { return desk.controller.session(); }
    // Whether the X server has the widget's window where Qt places it: Qt learns of the window manager's moves
    // only from its events, and a click aimed before that misses.
    bool placed(const QWidget* widget) {
        xcb_connection_t* c = person.connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const QWidget* window = widget->window();
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr),
            &std::free);
        return origin && QPoint(origin->dst_x, origin->dst_y) == window->mapToGlobal(QPoint(0, 0));
    }
    // A left click at the middle of a widget, on the screen, once its window is where Qt thinks.
    void click(const QWidget* widget, QRect area = {}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed(widget); }, 10'000)) << "the window came to rest";
        if (area.isNull()) area = widget->rect();
        const QPoint at = widget->mapToGlobal(area.center());
        person.click(at.x(), at.y());
    }
    void chooseModelWithTheMouse(const QString& model) {
        click(panel->modelPicker());
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }, 5000)) << "the model menu opens";
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == model) entry = a;
        ASSERT_TRUE(entry);
        click(menu, menu->actionGeometry(entry));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().model() == model && !QApplication::activePopupWidget(); }, 5000));
    }
    void pressCtrlEnter() { person.chord({Keysym::controlL, Keysym::returnKey}); }

    OverlayDesk desk;
    X11Person person;
    SendPanel* panel = nullptr;
};

} // namespace

TEST_F(SendPanelX11, CtrlEnterSendsWhicheverControlOfThePanelHasTheFocus) {
    chooseModelWithTheMouse(QStringLiteral("opus"));
    ASSERT_NE(QApplication::focusWidget(), panel->noteEditor());
    pressCtrlEnter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->statusLine()->isVisible(); }, 3000)) << "Ctrl+Enter after the mouse's choice";
    EXPECT_EQ(panel->statusLine()->text(), QStringLiteral("Mark something or write a note."));

    desk.server.answerSubmissions({{200, R"({"id":"f-1"})", "application/json"}});
    panel->noteEditor()->setFocus();
    QTest::keyClicks(panel->noteEditor(), QStringLiteral("The model row is cramped"));
    panel->cancelButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), panel->cancelButton());
    pressCtrlEnter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.server.requests(QByteArray()).size() == 1; }, 10'000)) << "Ctrl+Enter on Cancel sends";
    EXPECT_TRUE(session().panelOpen()) << "and does not cancel";
    const auto payload = Json::decode<FeedbackPayload>(desk.server.requests(QByteArray()).first().body);
    ASSERT_TRUE(payload.has_value()) << payload.error().description().toStdString();
    EXPECT_EQ(payload->model, QStringLiteral("opus"));
    EXPECT_EQ(payload->note, QStringLiteral("The model row is cramped"));
}

// In the toolbar window as it is, with keys from the keyboard: Tab goes from the note through the model choice,
// Cancel and Send and back to the note; Ctrl+Tab leaves the note as well.
TEST_F(SendPanelX11, TabFromTheNoteGoesThroughThePanel) {
    constexpr quint32 tab = 0xff09;
    QWidget* note = panel->noteEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == note; }, 5000)) << "the note has the focus";
    for (QWidget* next : {static_cast<QWidget*>(panel->modelPicker()), static_cast<QWidget*>(panel->cancelButton()),
                          static_cast<QWidget*>(panel->sendButton()), note}) {
        person.tap(tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == next; }, 5000))
            << "Tab went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
    person.chord({Keysym::controlL, tab});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == panel->modelPicker(); }, 5000)) << "Ctrl+Tab leaves the note";
    EXPECT_EQ(session().note(), QString()) << "no tab character went into the note";
}
