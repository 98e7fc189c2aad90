#include "TaskIntegration/Panel/TaskNotesMarkdown.h"
#include "TaskIntegration/Panel/TaskOverlayDetail.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskNotesMarkdown, rendersInlineSpansOnlyAndKeepsBlockSyntax) {
    struct Case {
        const char* notes;
        const char* html;
    };
    const Case cases[] = {
        {"*soft* and **firm** and `x < y`", "<i>soft</i> and <b>firm</b> and <code>x &lt; y</code>"},
        {"# Not a heading\n- not a list", "# Not a heading<br>- not a list"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"[site](https://example.com/a)", "<a href=\"https://example.com/a\">site</a>"},
        {"[note](obsidian://open?vault=V&file=n)", "<a href=\"obsidian://open?vault=V&amp;file=n\">note</a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(renderNotesMarkdown(QString::fromUtf8(c.notes)), QString::fromUtf8(c.html)) << c.notes;
}

TEST(TaskNotesMarkdown, linksThatMayNotOpenShowTheirTextOnly) {
    for (const char* notes : {"[run](javascript:alert(1))", "[home](file:///etc/passwd)", "[app](ssh://host)"}) {
        const QString html = renderNotesMarkdown(QString::fromUtf8(notes));
        EXPECT_FALSE(html.contains(QStringLiteral("<a "))) << notes;
        EXPECT_FALSE(html.contains(QStringLiteral("href"))) << notes;
    }
}

TEST(TaskReaderFacts, reminderAndSourceTexts) {
    EXPECT_EQ(reminderFactText(0), "On the day");
    EXPECT_EQ(reminderFactText(1), "1 day before");
    EXPECT_EQ(reminderFactText(3), "3 days before");
    EXPECT_EQ(sourceFactText(QStringLiteral("mcp")), "Mcp");
    EXPECT_EQ(sourceFactText(QStringLiteral("::varnel server:42")), "Varnel Server");
    EXPECT_EQ(sourceFactText(QStringLiteral(":::")), "");
}

} // namespace
