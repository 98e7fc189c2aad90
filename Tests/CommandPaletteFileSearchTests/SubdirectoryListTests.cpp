/*
 * Checks that a list of subfolders survives being packed into the compact form and unpacked again.
 * The same round trip is made from Qt strings, from UTF-8 views and for a whole tree of lists
 * keyed by root.
 */
#include "CommandPalette/FileSearch/SubdirectoryList.h"

#include <gtest/gtest.h>

namespace {

// What the compact list gives back is what it was given, whatever the root and the paths.
TEST(SubdirectoryList, GivesBackWhatItKeeps) {
    struct Case {
        const char* label;
        QString root;
        QList<FileIndexSubdirectory> items;
    };
    // The roots and paths are chosen for the ways a shared prefix can go wrong. "/rx/a" begins
    // with the text "/r" but is not below it, and "/r/" must keep its slash. The root "/" already
    // ends in a slash, so cutting root length plus one from "/etc" would leave "tc".
    const Case cases[] = {
        {"below a root, every flag", QStringLiteral("/home/u"),
         {{QStringLiteral("/home/u/a"), 1, false, false, false}, {QStringLiteral("/home/u/a/b"), 2, true, false, false},
          {QStringLiteral("/home/u/node_modules"), 1, false, true, false}, {QStringLiteral("/home/u/x/y/z/w"), 4, false, true, true}}},
        {"the root folder", QStringLiteral("/"), {{QStringLiteral("/etc"), 1, false, false, false}, {QStringLiteral("/etc/x"), 2, false, false, false}}},
        {"not below the root, or the root's name as a prefix only", QStringLiteral("/r"),
         {{QStringLiteral("/elsewhere/a"), 1, false, false, false}, {QStringLiteral("/rx/a"), 1, false, false, false},
          {QStringLiteral("/r"), 0, false, false, false}, {QStringLiteral("/r/"), 1, false, false, false}}},
        {"not ASCII", QStringLiteral("/données"),
         {{QStringLiteral("/données/Été 2024"), 1, false, false, false}, {QStringLiteral("/données/日本/🎵"), 2, false, false, true}}},
        {"empty", QStringLiteral("/r"), {}},
    };
    for (const Case& c : cases) {
        // Whole items are compared, so the number and the three flags must come back along with
        // the path, in the same order.
        EXPECT_EQ(SubdirectoryList(c.root, c.items).items(), c.items) << c.label;
        EXPECT_EQ(SubdirectoryList(c.root, c.items).size(), c.items.size()) << c.label;
    }
    // The UTF-8 form the walk hands in.
    const QByteArray a = QStringLiteral("/données/Été").toUtf8(), b = QByteArrayLiteral("/other/x");
    const std::vector<SubdirectoryList::Item> utf8{{std::string_view(a.constData(), std::size_t(a.size())), 1, true, false, true},
                                                  {std::string_view(b.constData(), std::size_t(b.size())), 3, false, true, false}};
    EXPECT_EQ(SubdirectoryList(QStringLiteral("/données"), utf8).items(),
              (QList<FileIndexSubdirectory>{{QStringLiteral("/données/Été"), 1, true, false, true},
                                            {QStringLiteral("/other/x"), 3, false, true, false}}));
    const SubdirectoryLists lists = compactTree({{QStringLiteral("/a"), {{QStringLiteral("/a/b"), 1, false, false, false}}}});
    EXPECT_EQ(expandTree(lists), (FileIndexSubdirTree{{QStringLiteral("/a"), {{QStringLiteral("/a/b"), 1, false, false, false}}}}));
}

} // namespace
