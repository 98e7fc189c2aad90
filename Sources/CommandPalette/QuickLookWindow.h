#pragma once

#include <QLabel>
#include <QRect>
#include <QWidget>

// The palette's preview of a file or image: a frameless window above the palette that never takes the focus,
// so the palette keeps the keyboard while it is shown.
class QuickLookWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindow(QWidget* parent = nullptr);

    // Shows the file (images drawn, text files as text, anything else by name); reloads when already shown.
    void showFile(const QString& path, const QRect& near = {});
    QString shownPath() const { return m_path; }

    // Centred below `near`, above it when the work area has no room below, and always inside `area`.
    static QRect placement(QSize size, const QRect& near, const QRect& area);
    static constexpr int gap = 8;

private:
    QLabel* m_title;
    QLabel* m_body;
    QString m_path;
};
