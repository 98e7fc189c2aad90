// The editor's controls offscreen: the notes field's height follows its lines within 4 to 10.
#include "TaskIntegration/Panel/TaskPanelControls.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(TaskNotesEditor, growsWithItsLinesFromFourToTen) {
    TaskNotesEditor notes(QString(), QStringLiteral("Context, steps, links…"));
    notes.resize(300, notes.height());
    const int line = QFontMetrics(notes.font()).lineSpacing();
    const struct {
        QString text;
        int shown;
    } cases[] = {
        {"", 4},
        {"one line", 4},
        {"1\n2\n3\n4\n5\n6", 6},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 10},
        {QStringList(30, "line").join('\n'), 10},
        {"\n\n\n\n\n", 6}, // empty paragraphs are lines too
    };
    int fourLineHeight = 0;
    for (const auto& c : cases) {
        notes.setPlainText(c.text);
        EXPECT_EQ(notes.shownLines(), c.shown) << c.text.toStdString();
        if (c.shown == 4) fourLineHeight = notes.height();
        EXPECT_EQ(notes.height(), fourLineHeight + (c.shown - 4) * line) << c.text.toStdString();
    }
    // Beyond ten lines the field scrolls within itself.
    notes.setPlainText(QStringList(30, "line").join('\n'));
    EXPECT_GT(notes.verticalScrollBar()->maximum(), 0);
}

TEST(TaskNotesEditor, wrappedLinesCountAndANarrowerFieldGrows) {
    TaskNotesEditor notes(QStringList(40, "word").join(' '), QString());
    notes.show(); // the viewport takes its width from the shown field
    notes.resize(900, notes.height());
    const int wideLines = notes.contentLines(), wideHeight = notes.height();
    ASSERT_LT(wideLines, TaskNotesEditor::minimumLines);
    // One paragraph, wrapped over more lines than the minimum once the field is narrow: the field grows.
    notes.resize(120, notes.height());
    EXPECT_GT(notes.contentLines(), TaskNotesEditor::minimumLines);
    EXPECT_GT(notes.height(), wideHeight);
}

} // namespace
