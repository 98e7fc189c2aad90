/*
 * Builds the small widgets and colour choices the keyboard screens share, and hands addresses to
 * the desktop. Colour names become theme tokens in one place, which both the check colours and the
 * status rows go through, so a name looks the same in either. The widget builders return objects
 * without a parent, so the caller has to put them into a layout or parent them. Nothing here keeps
 * state between calls: a change of look means building the piece again.
 */
#include "Halden/Settings/Keyboard/KeyboardWidgets.h"

#include "Halden/Settings/Keyboard/KeyboardSetupModel.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// An unknown or empty name gives no token rather than a fallback colour, so the caller can tell
// "use the default" from a real choice.
std::optional<QNColorToken> keyboardColor(const QString& name) {
    if (name == QLatin1String("green")) return QNSystemColors::green;
    if (name == QLatin1String("orange")) return QNSystemColors::orange;
    if (name == QLatin1String("red")) return QNSystemColors::red;
    if (name == QLatin1String("muted")) return QNColors::textMuted;
    return std::nullopt;
}

// Relies on keyboardCheckLook naming one of the four colours above, since the result is
// dereferenced without a check.
QNColorToken keyboardCheckColor(KeyboardCheck check) {
    return *keyboardColor(keyboardCheckLook(check).color);
}

QNSettingsRow* keyboardStatusRow(const KeyboardStatusRow& row, QWidget* trailing) {
    return new QNSettingsRow(row.icon, keyboardColor(row.color), row.title, row.subtitle, trailing);
}

namespace {
// A keycap-like badge that paints its own outline and text; its size is fixed once, from the text
// given at construction.
class LegendMark : public QWidget {
public:
    explicit LegendMark(const QString& mark) : m_mark(mark) {
        const QFontMetrics metrics(QNFonts::system(9, QFont::Medium));
        // Measured with the same font that paintEvent uses, so the centred text keeps 5 px free on
        // each side and 2 px above and below: a mark 20 px wide makes a badge 30 px wide.
        setFixedSize(metrics.horizontalAdvance(mark) + 10, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel in on each side keeps the 1 px outline inside the widget. At a width of 30
        // the path runs from 0.5 to 29.5 and the pen covers 0 to 30.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(shape, QNColors::glass(this));
        p.setPen(QPen(QNColors::glassBorder(this), 1));
        p.drawPath(shape);
        p.setFont(QNFonts::system(9, QFont::Medium));
        p.setPen(QNColors::accent(this));
        p.drawText(rect(), Qt::AlignCenter, m_mark);
    }

private:
    QString m_mark;
};
} // namespace

QWidget* keyboardHint() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    titleRow->addWidget(new QNRowIcon(QStringLiteral("cursorarrow.click"), QNColors::text));
    titleRow->addWidget(new QNLabel(QStringLiteral("Click a key to change what it does."), QNFonts::system(13), QNColors::text));
    titleRow->addStretch();
    column->addWidget(title);
    auto* legend = new QWidget;
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(16);
    const std::pair<const char*, const char*> items[] = {{"Hold", "tap for one key, hold for another"},
                                                         {"2\u00D7", "double press"},
                                                         {"Other", "the key or action it sends instead"}};
    for (const auto& [mark, text] : items) {
        auto* item = new QWidget;
        auto* itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(5);
        // Decoded as UTF-8 because the double press mark contains a multiplication sign, which is
        // not ASCII.
        itemRow->addWidget(new LegendMark(QString::fromUtf8(mark)));
        itemRow->addWidget(new QNLabel(QString::fromUtf8(text), QNFonts::system(11), QNColors::textMuted));
        legendRow->addWidget(item);
    }
    legendRow->addStretch();
    column->addWidget(legend);
    return box;
}

// The title, chevron and accessible text are fixed by `expanded` when the row is built. A click
// only runs `toggle`, which must not be empty; the owner rebuilds the row to show the other state.
QWidget* keyboardDetailsToggle(bool expanded, std::function<void()> toggle) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QNSettingsRowDivider(0));
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setMinimumHeight(32);
    auto* label = new QHBoxLayout(button);
    label->setContentsMargins(16, 8, 16, 8);
    label->setSpacing(6);
    label->addWidget(new QNLabel(keyboardDetailsToggleTitle(expanded), QNFonts::system(12, QFont::Medium), QNColors::textMuted));
    label->addWidget(new QNRowIcon(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), QNColors::textMuted));
    label->addStretch();
    button->setAccessibleDescription(expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    QObject::connect(button, &QPushButton::clicked, button, [toggle = std::move(toggle)] { toggle(); });
    column->addWidget(button);
    return box;
}

void keyboardOpen(const QString& urlOrPath) {
    if (urlOrPath.isEmpty()) return;
    // A leading slash marks a local path, so spaces and the like in it need no escaping. Other
    // text must be a strict URL with a scheme: "notes.txt" parses as a relative URL, has no scheme
    // and is dropped below.
    const QUrl url = urlOrPath.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(urlOrPath) : QUrl(urlOrPath, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    QDesktopServices::openUrl(url);
}
