/*
 * Builds a window of real Qt widgets and checks which selector and which fractions the
 * accessibility tree gives for points in it. A point is first turned into a hit path, and the path
 * together with a point then yields the anchor. The window must be exposed before the tree is
 * asked, since the layout settles the widgets' places when it is shown.
 */
#include "VododoziZer/AccessibilityTree.h"

#include "X11TestSupport.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

// A settings-like window of real widgets.
struct Form {
    // Held by value while the other widgets are raw pointers: adding them to its layouts makes
    // them its children, so it deletes them when the form goes.
    QWidget window;
    QPushButton* save;
    QLineEdit* name;
    QLineEdit* token;
    QList<QPushButton*> row;
    QCheckBox* quoted;
    QPushButton* hidden;
    QWidget* secret;
    QPushButton* reveal;

    Form() {
        window.resize(420, 360);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        save = new QPushButton(QStringLiteral("Save"));
        save->setObjectName(QStringLiteral("saveButton"));
        name = new QLineEdit;
        name->setObjectName(QStringLiteral("nameField"));
        name->setAccessibleName(QStringLiteral("Name"));
        token = new QLineEdit;
        token->setObjectName(QStringLiteral("tokenField"));
        token->setAccessibleName(QStringLiteral("Token"));
        // Password echo is what marks this as a secure field. It has an object name and an
        // accessible name like the field before it, so the test can show that neither gets out.
        token->setEchoMode(QLineEdit::Password);
        auto* buttons = new QWidget;
        auto* line = new QHBoxLayout(buttons);
        for (int i = 0; i < 3; ++i) {
            // No text, object name or accessible name, so that only the position in the row can
            // tell these three apart.
            row.append(new QPushButton);
            row.last()->setFixedSize(60, 30);
            line->addWidget(row.last());
        }
        // The quotes and the line break are there to exercise the escaping in a selector that is
        // built from a label.
        quoted = new QCheckBox(QStringLiteral("Say \"hi\"\nthen go"));
        hidden = new QPushButton(QStringLiteral("Hidden"));
        secret = new QWidget;
        auto* secretLine = new QHBoxLayout(secret);
        reveal = new QPushButton(QStringLiteral("Reveal"));
        reveal->setObjectName(QStringLiteral("revealButton"));
        secretLine->addWidget(reveal);
        // Marks the container, not the button in it. The button's own object name must still stay
        // out of its selector, which shows that privacy passes down to children.
        feedbackPrivate(secret, true);
        for (QWidget* w : {static_cast<QWidget*>(save), static_cast<QWidget*>(name), static_cast<QWidget*>(token), buttons,
                           static_cast<QWidget*>(quoted), static_cast<QWidget*>(hidden), secret})
            column->addWidget(w);
        window.show();
        hidden->hide();
    }
    // rect().center() names a whole pixel, and the added half moves to that pixel's middle. For a
    // button 60 wide it is 29, so the point lies at 29.5 from the button's left edge.
    QPointF centre(QWidget* w) const { return QPointF(w->mapTo(&window, w->rect().center())) + QPointF(0.5, 0.5); }
};

} // namespace

TEST(FeedbackAnchoringX11, SelectorsOfRealWidgets) {
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    AccessibilityTree tree(qtAccessibilityPlatform(&f.window));
    auto selectorAt = [&](QPointF p) { return tree.point(p, tree.hitPath({p})).selector; };
    struct Case {
        const char* name;
        QPointF point;
        const char* selector;
    };
    // An object name wins and gives "#name"; without one the role is used, with the label if there
    // is one, or else with a position counted from 1. The Save button does not count towards the
    // row's numbers. For secure fields and private areas the role stands alone. In the label the
    // quotes are escaped and the line break becomes a space.
    const Case cases[] = {
        {"an identified button", f.centre(f.save), "#saveButton"},
        {"an identified text field", f.centre(f.name), "#nameField"},
        {"a secure field: neither its name nor its label", f.centre(f.token), "secureTextField"},
        {"first of three unnamed buttons", f.centre(f.row[0]), "button[1]"},
        {"third of three unnamed buttons", f.centre(f.row[2]), "button[3]"},
        // A check box's element is its clickable part (box and text), not the whole row.
        {"a label with a quote and a line break", QPointF(f.quoted->mapTo(&f.window, QPoint(10, f.quoted->height() / 2))),
         "checkBox \"Say \\\"hi\\\" then go\""},
        {"inside a private view: role only", f.centre(f.reveal), "button"},
        {"the window's margin", {5, 5}, "window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectorAt(c.point), QString::fromUtf8(c.selector));
    }
    // The path comes from the button's centre but the point is its top left corner, so the
    // fractions are measured within the button: 0 and 0.
    const AnchorPoint corner = tree.point(QPointF(f.save->mapTo(&f.window, QPoint(0, 0))), tree.hitPath({f.centre(f.save)}));
    EXPECT_EQ(corner.fx, 0);
    EXPECT_EQ(corner.fy, 0);
    const QPointF margin(5, 5);
    const AnchorPoint whole = tree.point(margin, tree.hitPath({margin}));
    // 5 / 420 is 0.011904…, which is kept to four decimals as 0.0119. The margin belongs to no
    // widget, so the window's full width is the base.
    EXPECT_EQ(whole.fx, std::round(5.0 / 420 * 10000) / 10000) << "fractions of the whole window";
}
