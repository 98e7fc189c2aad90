#pragma once

#include <QVBoxLayout>
#include <QVarLengthArray>

// A column that remembers its height for the last few widths until something in it changes. Qt's box layouts
// keep one width only, and nested columns of wrapping labels are asked for several in turn, so a long list of
// rows is measured over and over; rows and lists of many rows lay themselves out in this one instead.
class HeightCachingLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

private:
    struct Entry {
        int width;
        int height;
        int minimumHeight;
    };
    const Entry& entry(int width) const;

    mutable QVarLengthArray<Entry, 4> m_entries;
};

// A widget whose column is a `HeightCachingLayout` without margins or spacing.
QVBoxLayout* heightCachingColumn(QWidget* widget, int spacing = 0);
