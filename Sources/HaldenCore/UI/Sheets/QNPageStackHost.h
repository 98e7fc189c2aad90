#pragma once

#include <QPointer>
#include <QWidget>

class QNSettingsPageNavigation;

// Shows a section's pane and, over it, the pages of a page stack: each page fills the area on `QNColors::bg`
// under a back bar (chevron and the section title for the first page, "Back" deeper; Escape does the same).
// Only the top page is visible and enabled; the pane stays in place, hidden, while pages are shown.
class QNPageStackHost : public QWidget {
    Q_OBJECT
public:
    explicit QNPageStackHost(QNSettingsPageNavigation* navigation, QWidget* parent = nullptr);

    QNSettingsPageNavigation* navigation() const { return m_navigation; }
    void setPane(QWidget* pane);
    QWidget* pane() const { return m_pane; }
    void setSectionTitle(const QString& title);
    QString sectionTitle() const { return m_sectionTitle; }
    // The text of the back button now.
    QString backTitle() const;
    // The frame (back bar and content) of the page on top, if any.
    QWidget* topFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void animateIn(QWidget* frame);
    void animateOut(const QPixmap& snapshot);

    QNSettingsPageNavigation* m_navigation;
    QPointer<QWidget> m_pane;
    QString m_sectionTitle;
    QList<QPointer<QWidget>> m_frames;
    QPixmap m_leaving;
};
