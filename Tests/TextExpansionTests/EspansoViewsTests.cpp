/*
 * Adds a replacement through the real widgets, from the add button to the match file. The view
 * works on an EspansoSectionModel over the fixture's runtime, so typed keys change the model's
 * draft, and the draft's state comes back as a message and as an enabled or disabled Done button.
 */
#include "EspansoRuntimeFixture.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "Halden/TextExpansion/EspansoViews.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class EspansoViewsTest : public EspansoRuntimeFixture {
protected:
    void prepareFiles() override {
        writeFileBytes(setup.matchesFile(), "matches:\n  - trigger: \":sig\"\n    replace: \"Kind regards\"\n");
    }
    // Gives null if no card has the title, so a test can wait for an editor to open as well as to
    // close.
    QNSettingsCard* card(QWidget& root, const QString& title) {
        for (auto* c : root.findChildren<QNSettingsCard*>())
            if (c->titleLabel() && c->titleLabel()->text() == title) return c;
        return nullptr;
    }
    bool showsText(QWidget& root, const QString& text) {
        QCoreApplication::processEvents(); // layouts show new children with a queued call
        const QList<QNLabel*> labels = root.findChildren<QNLabel*>();
        // The text must match exactly. isVisibleTo() leaves out labels that are hidden, or that
        // sit in a hidden parent below root.
        return std::any_of(labels.begin(), labels.end(), [&](QNLabel* label) {
            return label->text() == text && label->isVisibleTo(&root);
        });
    }
};

} // namespace

TEST_F(EspansoViewsTest, AddingOpensTheEditorAndADuplicateDisablesDone) {
    EspansoSectionModel model(*runtime);
    // Declared after the model it refers to, so it is destroyed first.
    EspansoSectionView view(model, *runtime);
    view.resize(760, 800);
    view.show();
    model.setShown(true);
    ASSERT_TRUE(waitUntil([&] { return model.document() && model.isIdle(); }));
    EXPECT_TRUE(showsText(view, "Showing 1 of 1 replacements"));

    QNSettingsAddButton* add = view.findChild<QNSettingsAddButton*>();
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(waitUntil([&] { return card(view, "New Text Replacement") != nullptr; }));
    auto fields = card(view, "New Text Replacement")->findChildren<QNSettingsTextField*>();
    // Guards the indexes below: field 0 takes the trigger and field 1 the replacement.
    ASSERT_EQ(fields.size(), 2);
    QTest::keyClicks(fields[0]->field(), ":sig");
    EXPECT_TRUE(showsText(view, "\":sig\" is already a trigger in this file."));
    auto* done = view.findChild<QNSettingsAccentButton*>("done");
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->isEnabled());

    // Turns ":sig" into ":sig2", which is no longer a duplicate. With a replacement typed as well,
    // Done becomes available.
    QTest::keyClick(fields[0]->field(), Qt::Key_2);
    QTest::keyClicks(fields[1]->field(), "Best");
    EXPECT_TRUE(done->isEnabled());
    done->click();
    // The card disappears when the draft is closed, and isIdle() shows that the model's work is
    // over, so the file can be read.
    ASSERT_TRUE(waitUntil([&] { return !card(view, "New Text Replacement") && model.isIdle(); }));
    EXPECT_TRUE(readFileBytes(setup.matchesFile()).endsWith("  - trigger: \":sig2\"\n    replace: \"Best\"\n"));
    EXPECT_TRUE(showsText(view, "Showing 2 of 2 replacements"));
}
