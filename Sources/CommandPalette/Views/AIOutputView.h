#pragma once

#include <QTextBrowser>

// An AI answer rendered as Markdown. Its height follows the laid-out content up to `maxHeight`; a longer answer
// scrolls inside it.
class AIOutputView : public QTextBrowser {
    Q_OBJECT
public:
    AIOutputView(const QString& content, int maxHeight, int fontSize, bool monospaced, bool muted,
                 QWidget* parent = nullptr);

    void setContent(const QString& content);
    void setMaxHeight(int maxHeight);
    int maxHeight() const { return m_maxHeight; }
    // Height of the laid-out document at the current width.
    int contentHeight() const;
    // The same, laying out only as many blocks as it takes to pass `atLeast` (then a height above it).
    int contentHeight(int atLeast) const;

signals:
    void heightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followContent();

    int m_maxHeight;
};
