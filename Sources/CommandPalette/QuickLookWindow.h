#pragma once

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>

// The palette's preview of a file or image: a frameless window beside the palette that never takes the focus,
// so the palette keeps the keyboard while it is shown.
class QuickLookWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindow(QWidget* parent = nullptr);

    // Shows the file (images drawn, text files as text, anything else by name) beside `near`, the palette's frame;
    // reloads when already shown.
    void showFile(const QString& path, const QRect& near = {});
    QString shownPath() const { return m_path; }
    // Shows image bytes through a private file (owner-only, in the user's runtime folder) that lives only while
    // they are shown: removed when the window hides, shows something else or goes. False when it cannot be written.
    bool showImageData(const QByteArray& data, const QRect& near = {});

    // Places the shown preview beside `near` again (the palette changed its size).
    void placeBeside(const QRect& near);

    // Where a preview of `size` goes beside the palette's frame `near` in the work area `area`, never over it:
    // below it, else to its right or left, else above it, at `size` on the first of those with room for it; else
    // shrunk to the largest copy of its shape that one of them holds, when that is at least half as wide and high;
    // else at `size` inside `area` where it covers the least of the palette. Centred in `area` without a palette.
    static QRect placement(QSize size, const QRect& near, const QRect& area);
    static constexpr QSize preferredSize{640, 480};
    static constexpr int gap = 8;

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void display(const QString& path, const QRect& near);
    void fitImage();

    std::unique_ptr<QTemporaryFile> m_imageFile;
    QLabel* m_title;
    QLabel* m_body;
    QImage m_image; // the shown image, drawn at the body's size
    QString m_path;
};
