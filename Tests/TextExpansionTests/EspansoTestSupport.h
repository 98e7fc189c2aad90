#pragma once

#include <QStringList>

#include <gtest/gtest.h>

// The one check every edit of an Espanso file must pass: the lines [first, first + removed) of `before` were
// replaced by `inserted`, and every other line is byte for byte what it was.
inline void expectOnlyLinesChanged(const QString& before, const QString& after, qsizetype first, qsizetype removed,
                                   const QStringList& inserted) {
    QStringList expected = before.split(QLatin1Char('\n'));
    expected.remove(first, removed);
    for (qsizetype i = 0; i < inserted.size(); ++i) expected.insert(first + i, inserted[i]);
    EXPECT_EQ(after, expected.join(QLatin1Char('\n')));
}
