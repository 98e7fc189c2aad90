#pragma once

#include <QLabel>
#include <QRect>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>

// The palette's preview of a file or image: a frameless window above the palette that never takes the focus,
// so the palette keeps the keyboard while it is shown.
class QuickLookWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindow(QWidget* parent = nullptr);

    // Shows the file (images drawn, text files as text, anything else by name); reloads when already shown.
    void showFile(const QString& path, const QRect& near = {});
    QString shownPath() const { return m_path; }
    // Shows image bytes through a private file (owner-only, in the user's runtime folder) that lives only while
    // they are shown: removed when the window hides, shows something else or goes. False when it cannot be written.
    bool showImageData(const QByteArray& data, const QRect& near = {});

    // Centred below `near`, above it when the work area has no room below, and always inside `area`.
    static QRect placement(QSize size, const QRect& near, const QRect& area);
    static constexpr int gap = 8;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void display(const QString& path, const QRect& near);

    std::unique_ptr<QTemporaryFile> m_imageFile;
    QLabel* m_title;
    QLabel* m_body;
    QString m_path;
};
