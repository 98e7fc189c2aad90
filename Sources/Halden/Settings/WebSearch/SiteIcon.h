#pragma once

#include "HaldenCore/Sections/WebSearchConfig.h"

#include <QImage>
#include <QWidget>

#include <optional>

// Which icon a web-search site shows, first that applies: its logo (when it decodes), its own icon file, the
// built-in icon of its trigger, else its symbol ("globe" when it has none). The decoding functions run on any
// thread; the view decodes on a worker and shows the symbol meanwhile.
namespace SiteIcons {

struct Icon {
    enum class Kind { logo, image, symbol };
    Kind kind = Kind::symbol;
    QImage image;   // logo and image
    QString symbol; // symbol
};

// The logo bytes as a picture; none when absent or undecodable.
std::optional<QImage> decodeLogo(const std::optional<QByteArray>& logoData);
// The icon file (SVG, PDF's first page or any picture Qt reads), else the trigger's built-in icon.
std::optional<QImage> siteImage(const WebSearchSite& site);
QString fallbackSymbol(const WebSearchSite& site);
// The list row's icon (logo first) and the editor's preview (without the logo).
Icon rowIcon(const WebSearchSite& site);
Icon previewIcon(const WebSearchSite& site);

} // namespace SiteIcons

// A site's icon in a square frame: a logo fills it (clipped to radius 5), an image is fitted, a symbol drawn at
// `symbolSize` in the muted colour.
class SiteIconView : public QWidget {
    Q_OBJECT
public:
    enum class Use { row, preview };
    SiteIconView(Use use, QWidget* parent = nullptr);

    // Decodes the site's icon on a worker unless what it depends on is unchanged.
    void setSite(const WebSearchSite& site);
    const SiteIcons::Icon& icon() const { return m_icon; }
    // False while a decode is running.
    bool isResolved() const { return m_pending == 0; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void resolved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const SiteIcons::Icon& icon);

    Use m_use;
    QString m_key;
    SiteIcons::Icon m_icon;
    quint64 m_generation = 0;
    int m_pending = 0;
};
