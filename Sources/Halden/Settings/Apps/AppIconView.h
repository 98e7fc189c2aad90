#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

// An installed application's icon, found by its desktop id ("bundle identifier"), scaled to fit a square of
// `size` points and centred; the "app.dashed" symbol in the muted colour when the id is empty or no installed
// application has it (or its entry names no icon that can be found). The icon is looked up again on every paint,
// so an application installed or removed meanwhile shows as it is now.
//
//   auto* icon = new AppIconView(binding.bundleId, 24);
//   icon->setBundleId(otherId);
//
// Delegates of list views draw the same thing with `AppIconView::paint`.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(const QString& bundleId, qreal size, QWidget* parent = nullptr);

    QString bundleId() const { return m_bundleId; }
    void setBundleId(const QString& bundleId);
    qreal iconSize() const { return m_size; }
    // Whether the application's own icon shows (false: the "app.dashed" symbol).
    bool showsApplicationIcon() const { return !icon(m_bundleId).isNull(); }

    // The application's icon through the workspace's application lookup; null when there is none.
    static QIcon icon(const QString& bundleId);
    // Draws the application's icon (or the symbol, in `colorContext`'s muted colour) fitted into `square`, aspect kept.
    static void paint(QPainter& painter, const QRectF& square, const QString& bundleId, const QWidget* colorContext);
    // The same with an icon already looked up; a null icon draws the symbol.
    static void paint(QPainter& painter, const QRectF& square, const QIcon& icon, const QWidget* colorContext);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_bundleId;
    qreal m_size;
};
