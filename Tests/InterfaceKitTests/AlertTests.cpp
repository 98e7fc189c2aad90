// The kit's alert: its words, symbol and buttons, the keys and the window's close, the kit's colours in both
// appearances, and that an answer's action runs once the press is over and only while the asking view lives.
#include "KitTestSupport.h"

#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Sheets/QNAlert.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/TestFolders.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a view that asks; the alert's answers are written down in `answers`.
struct AlertFixture {
    // Must stay above owner, whose initializer reads it: members are initialized in the order they
    // are declared.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link, so it goes when the window is reset. A test
    // may also delete it earlier, which takes it out of the window's children.
    QWidget* owner = new QWidget(window.get());
    QStringList answers;

    AlertFixture() {
        // Lets the window count as visible to Qt without appearing on the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(600, 400);
        window->show();
    }
    // Presents the alert and returns at once, without waiting for an answer. The pointer is
    // guarded because the alert is deleted after it has been answered, and tests read null as
    // "gone". The actions capture this fixture, so it has to stay in place while they can still
    // run.
    QPointer<QNAlert> ask() {
        auto* alert = new QNAlert(QNAlert::Style::question, QStringLiteral("Import Configuration"),
                                  QStringLiteral("Merge or replace?"), owner);
        alert->setAttribute(Qt::WA_DontShowOnScreen);
        QNButton* merge = alert->addButton(QStringLiteral("Merge"), QNAlert::Role::action, [this] { answers << "merge"; });
        alert->addButton(QStringLiteral("Overwrite"), QNAlert::Role::destructive, [this] { answers << "overwrite"; });
        alert->addButton(QStringLiteral("Cancel"), QNAlert::Role::cancel, [this] { answers << "cancel"; });
        alert->setDefaultButton(merge);
        alert->present();
        return alert;
    }
};

TEST(QNAlert, ShowsItsWordsAndButtonsInTheKitsLook) {
    AlertFixture f;
    QPointer<QNAlert> alert = f.ask();
    ASSERT_TRUE(alert);
    // The alert was given the view as its owner but hangs on the window, so it can outlive the
    // view.
    EXPECT_EQ(alert->parentWidget(), f.window.get()) << "over the asking view's window";
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->windowTitle(), "Import Configuration");
    EXPECT_EQ(alert->title(), "Import Configuration");
    EXPECT_EQ(alert->message(), "Merge or replace?");
    EXPECT_EQ(alert->symbol(), "questionmark.circle");
    QStringList labels;
    for (QNButton* b : alert->buttons()) labels << b->text();
    EXPECT_EQ(labels, (QStringList{"Merge", "Overwrite", "Cancel"}));
    const auto* merge = qobject_cast<QNSettingsAccentButton*>(alert->button("Merge"));
    const auto* overwrite = qobject_cast<QNSettingsAccentButton*>(alert->button("Overwrite"));
    ASSERT_TRUE(merge && overwrite);
    EXPECT_FALSE(merge->isDestructive());
    EXPECT_TRUE(overwrite->isDestructive());
    EXPECT_NE(qobject_cast<QNSheetTextButton*>(alert->button("Cancel")), nullptr) << "cancel is the plain text button";
    EXPECT_EQ(alert->cancelButton(), alert->button("Cancel"));
    EXPECT_EQ(alert->focusWidget(), alert->button("Merge")) << "the default button has the keyboard";
    EXPECT_LT(alert->button("Merge")->x(), alert->button("Cancel")->x()) << "in the order added";
    // Wrapped text needs more height the narrower the alert is, so the check asks the layout for
    // the height at the actual width.
    EXPECT_GE(alert->height(), alert->layout()->totalHeightForWidth(alert->width())) << "nothing clipped";
    alert->close();
}

TEST(QNAlert, PaintsTheKitsBackgroundInEitherAppearance) {
    for (const char* appearance : {"dark", "light"}) {
        SCOPED_TRACE(appearance);
        // Declared before the fixture, so the appearance is in force from the building of the
        // alert until its destruction.
        AppearanceScope scope(QString::fromLatin1(appearance));
        AlertFixture f;
        QPointer<QNAlert> alert = f.ask();
        QApplication::processEvents();
        const QNAppearance a = qstrcmp(appearance, "dark") == 0 ? QNAppearance::dark : QNAppearance::light;
        // The point lies 4 pixels in from the left and bottom edges, where only the background is
        // expected.
        EXPECT_EQ(renderedPixel(*alert, {4, alert->height() - 4}), QNColors::bg.resolve(a));
        alert->close();
    }
}

// Each way of answering runs its button's action once, after the press, and the alert goes away.
TEST(QNAlert, EveryWayOfAnsweringRunsOneActionAfterThePress) {
    struct Case {
        const char* name;
        std::function<void(QNAlert&)> answer;
        QString expected;
    };
    const QList<Case> cases{
        {"click Overwrite", [](QNAlert& a) { a.button("Overwrite")->click(); }, "overwrite"},
        {"click Cancel", [](QNAlert& a) { a.button("Cancel")->click(); }, "cancel"},
        {"Return: the default", [](QNAlert& a) { QTest::keyClick(&a, Qt::Key_Return); }, "merge"},
        {"Return on a focused button", [](QNAlert& a) {
             // Merge is the default button, so "overwrite" as the answer shows that Return goes to
             // the focused button before the default one.
             a.button("Overwrite")->setFocus();
             QTest::keyClick(a.button("Overwrite"), Qt::Key_Return);
         }, "overwrite"},
        {"Escape: cancel", [](QNAlert& a) { QTest::keyClick(&a, Qt::Key_Escape); }, "cancel"},
        {"the window's close: cancel", [](QNAlert& a) { a.close(); }, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertFixture f;
        QPointer<QNAlert> alert = f.ask();
        c.answer(*alert);
        EXPECT_TRUE(f.answers.isEmpty()) << "the action waits until the press is over";
        // The alert may be deleted already or merely hidden; either counts as closed, but it must
        // not be touched once the pointer is null.
        EXPECT_TRUE(!alert || !alert->isVisible()) << "the alert closes at once";
        ASSERT_TRUE(waitUntil([&] { return !alert && !f.answers.isEmpty(); }));
        // One more turn of the event loop lets a second queued action, if there were one, add its
        // word before the exact comparison.
        QApplication::processEvents();
        EXPECT_EQ(f.answers, QStringList{c.expected});
    }
}

// An action may take the asking view and its window away (a rebuilt settings window); an answer given while the
// view goes runs nothing.
TEST(QNAlert, ActionsMayRemoveTheWindowAndNeedTheirViewAlive) {
    AlertFixture f;
    QPointer<QNAlert> alert = f.ask();
    // Resetting the window destroys the alert as well, since it is the window's child, while the
    // alert's own action is running. Nothing may touch the alert after the action returns.
    auto* rebuild = alert->addButton(QStringLiteral("Rebuild"), QNAlert::Role::action, [&] { f.window.reset(); });
    // Sends a real press and release. The action must run only after the button has finished
    // handling them, because it deletes that very button.
    QTest::mouseClick(rebuild, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !f.window && !alert; }));

    // The first fixture's window is gone, so the second half needs a fresh one.
    AlertFixture g;
    alert = g.ask();
    alert->button("Merge")->click();
    // Only the view dies. The window, and with it the alert, lives on, so the alert's
    // disappearance below is its own doing and not a parent's clean-up.
    delete g.owner; // gone before the loop turns
    // The queued answer needs the event loop to turn. Waiting gives the action its chance to run,
    // so the empty list shows that it was dropped and not just late.
    QTest::qWait(20);
    EXPECT_TRUE(g.answers.isEmpty());
    EXPECT_FALSE(alert) << "the alert still goes";
}

} // namespace
