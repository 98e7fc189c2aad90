#pragma once

#include "HaldenCore/Sections/HelpDocument.h"

#include <QScrollArea>

#include <optional>

class QVBoxLayout;
class QNHelpButton;
class QNLabel;

// A page of the settings window: a scrolling column on `QNColors::bg` with the title (26 pt bold), an optional
// Help button, and the content (usually cards) below, spacing 20. The column is at most 860 wide and centred,
// with at least 24 on every side; a full-width pane uses the whole width.
class QNSettingsPane : public QScrollArea {
    Q_OBJECT
public:
    QNSettingsPane(const QString& title, const std::optional<HelpDocument>& help = std::nullopt, bool fullWidth = false,
                   QWidget* parent = nullptr);

    void addContent(QWidget* widget);
    QVBoxLayout* contentLayout() const { return m_column; }
    QWidget* column() const { return m_columnWidget; }
    QNLabel* titleLabel() const { return m_title; }
    QNHelpButton* helpButton() const { return m_help; } // null without a help document
    bool isFullWidth() const { return m_fullWidth; }
    // Scrolls so that the middle of `descendant` (a widget of the content) is the middle of the visible area, as far
    // as the content reaches.
    void centreOn(QWidget* descendant);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_columnWidget;
    QVBoxLayout* m_column;
    QNLabel* m_title;
    QNHelpButton* m_help = nullptr;
    bool m_fullWidth;
};
