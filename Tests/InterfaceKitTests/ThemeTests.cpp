/*
 * Checks how a setting, a palette or a desktop portal value becomes a dark or light appearance,
 * and how colours, widgets, motion and glyphs come out of it. The mapping tests compare plain
 * values, while the widget tests call a token with a widget, which picks the colour by that
 * widget's appearance. Some tests touch state shared by the whole process: those that depend on
 * the shared setting open an AppearanceScope first, and the one that installs a palette puts the
 * application's own back. Widgets are created throughout, so a QApplication must exist before
 * these tests run.
 */
#include "KitTestSupport.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDBusVariant>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One row of the colour table. The dark value comes before the light one, and as both have the
// same type, a swapped pair compiles and shows up only as a failing test.
struct TokenCase {
    const char* name;
    QNColorToken token;
    QColor dark;
    QColor light;
};

// QColor::fromRgb ignores the top byte and gives an opaque colour, so the opacity has to be set
// afterwards. That is why the table can write 0x14141F without an alpha part.
QColor rgb(quint32 v, float a = 1) {
    QColor c = QColor::fromRgb(v);
    c.setAlphaF(a);
    return c;
}
// Takes the opacity as a fraction: white(0.04f) has an alpha of about 10 out of 255.
QColor white(float a) { return QColor::fromRgbF(1, 1, 1, a); }
QColor black(float a) { return QColor::fromRgbF(0, 0, 0, a); }

TEST(QNColors, EveryTokenResolvesToItsDarkAndLightValue) {
    const TokenCase cases[] = {
        {"bg", QNColors::bg, rgb(0x14141F), rgb(0xF5F2EE)},
        {"text", QNColors::text, rgb(0xE8E8ED), rgb(0x1C1B22)},
        {"textMuted", QNColors::textMuted, rgb(0x8B8B97), rgb(0x6E6C78)},
        {"textDim", QNColors::textDim, rgb(0x55556A), rgb(0xA5A3AE)},
        {"textSelected", QNColors::textSelected, Qt::white, Qt::white},
        {"accent", QNColors::accent, rgb(0x6C5CE7), rgb(0x5B4BD5)},
        {"gradient1", QNColors::gradient1, rgb(0x6C5CE7), rgb(0x5B4BD5)},
        {"gradient2", QNColors::gradient2, rgb(0xA78BFA), rgb(0x9678E8)},
        {"gradient3", QNColors::gradient3, rgb(0x818CF8), rgb(0x707BE6)},
        {"accentGlow", QNColors::accentGlow, rgb(0x6C5CE7, 0.30f), rgb(0x5B4BD5, 0.20f)},
        {"accentSoft", QNColors::accentSoft, rgb(0x6C5CE7, 0.15f), rgb(0x5B4BD5, 0.10f)},
        {"highlightRow", QNColors::highlightRow, rgb(0x6C5CE7, 0.12f), rgb(0x5B4BD5, 0.10f)},
        {"surface", QNColors::surface, white(0.04f), black(0.03f)},
        {"surfaceHover", QNColors::surfaceHover, white(0.07f), black(0.05f)},
        {"glass", QNColors::glass, white(0.06f), black(0.03f)},
        {"glassBorder", QNColors::glassBorder, white(0.10f), black(0.07f)},
        {"glassHighlight", QNColors::glassHighlight, white(0.15f), black(0.10f)},
        {"panelBorder", QNColors::panelBorder, white(0.04f), black(0.04f)},
        {"selectedGlass", QNColors::selectedGlass, white(0.12f), black(0.08f)},
        {"selectedBorder", QNColors::selectedBorder, white(0.18f), black(0.12f)},
        {"bgNS", QNColors::bgNS, rgb(0x14141F), rgb(0xF5F2EE)},
        {"accentNS", QNColors::accentNS, rgb(0x6C5CE7), rgb(0x5B4BD5)},
        {"textNS", QNColors::textNS, rgb(0xE8E8ED), rgb(0x1C1B22)},
        {"textMutedNS", QNColors::textMutedNS, rgb(0x8B8B97), rgb(0x6E6C78)},
        {"glassNS", QNColors::glassNS, white(0.06f), black(0.03f)},
        {"glassBorderNS", QNColors::glassBorderNS, white(0.10f), black(0.07f)},
    };
    for (const TokenCase& c : cases) {
        // Comparing rgba() rather than the colours themselves matches 8 bits per channel. QColor
        // stores 16, so two ways of building the same translucent colour could otherwise differ by
        // rounding.
        EXPECT_EQ(c.token.resolve(QNAppearance::dark).rgba(), c.dark.rgba()) << c.name;
        EXPECT_EQ(c.token.resolve(QNAppearance::light).rgba(), c.light.rgba()) << c.name;
    }
}

TEST(QNThemePalette, PalettesAndTheirChoice) {
    EXPECT_TRUE(QNThemePalette::dark.isDark);
    EXPECT_FALSE(QNThemePalette::light.isDark);
    EXPECT_EQ(resolvedPalette(QNAppearance::dark), QNThemePalette::dark);
    EXPECT_EQ(resolvedPalette(QNAppearance::light), QNThemePalette::light);
    EXPECT_EQ(qnColor(0x6C5CE7), QColor(0x6C, 0x5C, 0xE7));
    EXPECT_EQ(qnColor(0xFF6C5CE7), QColor(0x6C, 0x5C, 0xE7)) << "only the low 24 bits count";
}

TEST(AppearanceService, SettingPortalAndPaletteDecideTheEffectiveAppearance) {
    AppearanceService service;
    // The two palettes are opposites in both roles: a window of 0x20 under white text has to read
    // as dark, one of 0xF0 under black text as light.
    QPalette darkPalette;
    darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    darkPalette.setColor(QPalette::WindowText, Qt::white);
    QPalette lightPalette;
    lightPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    lightPalette.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(AppearanceService::appearanceFromPalette(darkPalette), QNAppearance::dark);
    EXPECT_EQ(AppearanceService::appearanceFromPalette(lightPalette), QNAppearance::light);

    // Taken before any setting is made. The desktop decides this value, so the automatic case
    // below compares with it instead of a fixed appearance.
    const QNAppearance system = service.systemAppearance();
    service.setAppearanceSetting("dark");
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::dark);
    service.setAppearanceSetting("light");
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::light);
    // An unknown setting turns into "auto"; it is neither stored as given nor ignored. Ignoring it
    // would leave "light" from the call before.
    service.setAppearanceSetting("sepia");
    EXPECT_EQ(service.appearanceSetting(), "auto");
    EXPECT_EQ(service.effectiveAppearance(), system);
}

TEST(AppearanceService, PortalValuesMapToAppearances) {
    // A portal value can arrive inside D-Bus variants. This one is wrapped once and the next
    // twice, and both must give the same answer as the bare number 1.
    const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(uint(1))));
    const QVariant nested = QVariant::fromValue(QDBusVariant(inner));
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(QVariant(uint(1))), QNAppearance::dark);
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(QVariant(uint(2))), QNAppearance::light);
    // No preference is an empty optional, not light, so a caller can still turn to another source.
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(QVariant(uint(0))), std::nullopt) << "no preference";
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(inner), QNAppearance::dark);
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(nested), QNAppearance::dark) << "Read() wraps twice";
    // Only the numbers carry a meaning: the word "dark" is not parsed, and an invalid variant
    // gives an empty result as well.
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(QVariant("dark")), std::nullopt);
    EXPECT_EQ(AppearanceService::appearanceFromPortalValue(QVariant()), std::nullopt);

    // "enable-animations" false asks for reduced motion; anything but a flag says nothing.
    const QVariant off = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(false)))));
    // The sense is inverted: animations off (false) means reduced motion on (true).
    EXPECT_EQ(AppearanceService::reduceMotionFromPortalValue(off), true);
    EXPECT_EQ(AppearanceService::reduceMotionFromPortalValue(QVariant(true)), false);
    // A number is not taken for a flag, although QVariant could convert 0 to false.
    EXPECT_EQ(AppearanceService::reduceMotionFromPortalValue(QVariant(uint(0))), std::nullopt);
}

// No appearance is ever forced on the inner widget itself, so what it shows comes from its
// ancestors: the panel first, then the window. The other widget has no parent and follows the
// light setting throughout.
TEST(AppearanceService, ForcedAppearanceWinsForTheWidgetAndEverythingInside) {
    AppearanceScope scope("light");
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    QWidget other;
    AppearanceService::forceAppearance(&window, QNAppearance::dark);
    EXPECT_EQ(QNColors::bg(inner), qnColor(0x14141F)) << "forced dark under a light setting";
    EXPECT_EQ(QNColors::bg(&other), qnColor(0xF5F2EE));
    AppearanceService::forceAppearance(panel, QNAppearance::light);
    EXPECT_EQ(QNColors::bg(inner), qnColor(0xF5F2EE)) << "the nearest forced appearance counts";
    // An empty optional lifts a forced appearance. With both lifted, the inner widget is back to
    // the light setting.
    AppearanceService::forceAppearance(panel, std::nullopt);
    AppearanceService::forceAppearance(&window, std::nullopt);
    EXPECT_EQ(QNColors::bg(inner), qnColor(0xF5F2EE));
}

// A widget that paints itself in a token; a change of appearance repaints it with the other value.
class Swatch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The token is looked up with this widget at every paint. A colour kept from an earlier
        // paint would stay the same after a change of appearance.
        p.fillRect(rect(), QNColors::accent(this));
        ++paints;
    }

public:
    // Lets the test tell a real repaint from a mere change of the token's value.
    int paints = 0;
};

TEST(AppearanceService, ChangingTheAppearanceRepaintsWithTheOtherValues) {
    AppearanceScope scope("light");
    Swatch swatch;
    showAt(swatch, {20, 20});
    EXPECT_EQ(renderedPixel(swatch, {5, 5}), qnColor(0x5B4BD5));
    QSignalSpy changed(&AppearanceService::shared(), &AppearanceService::effectiveAppearanceChanged);
    // Read after the first rendering, so that paints made up to here do not count as the reaction
    // to the change.
    const int before = swatch.paints;
    AppearanceService::shared().setAppearanceSetting("dark");
    EXPECT_EQ(changed.count(), 1);
    // Qt delivers scheduled repaints through the event loop, so none would have arrived yet
    // without this call. The counter is checked before the next renderedPixel, which might cause a
    // paint of its own.
    QApplication::processEvents();
    EXPECT_GT(swatch.paints, before) << "a repaint was scheduled";
    EXPECT_EQ(renderedPixel(swatch, {5, 5}), qnColor(0x6C5CE7));
    AppearanceService::shared().setAppearanceSetting("dark");
    EXPECT_EQ(changed.count(), 1) << "no change, no announcement";
}

// Installing the kit's palette hands the change to every widget in turn. A widget may answer it by deleting others
// (a view rebuilding its rows): those are skipped, never handed the change once gone. Whichever of the group is
// reached first deletes the rest, so every other one comes after it in the list.
TEST(AppearanceService, InstallingThePaletteSkipsWidgetsDeletedOnTheWay) {
    // Counts deliveries to widgets already deleted.
    struct DeadReceivers : QObject {
        // Addresses of deleted widgets, used only for comparison and never followed.
        QSet<const QObject*> gone;
        int deliveries = 0;
        // Installed on the application object, the filter sees events before their receivers do.
        // Returning false lets each one continue, so counting does not alter the delivery.
        bool eventFilter(QObject* watched, QEvent*) override {
            if (gone.contains(watched)) ++deliveries;
            return false;
        }
    } dead;
    // Stands in for a view that rebuilds its rows. On the palette change it deletes every other
    // living member of the group; when the event comes again, the others are null and nothing
    // happens.
    struct Rebuilder : QWidget {
        QList<QPointer<QWidget>>* group = nullptr;
        DeadReceivers* dead = nullptr;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::ApplicationPaletteChange)
                for (const QPointer<QWidget>& w : *group) {
                    // QPointer turns null when its widget is destroyed, which keeps a second pass
                    // from deleting anything twice. The widget handling the event must spare
                    // itself, as it still has to call QWidget::event below.
                    if (!w || w == this) continue;
                    QWidget* other = w.data();
                    delete other;
                    // Noted only after the delete, so events sent while the widget is being
                    // destroyed are not counted as late ones.
                    dead->gone.insert(other);
                }
            return QWidget::event(e);
        }
    };
    const QPalette original = QApplication::palette();
    QList<QPointer<QWidget>> group;
    for (int i = 0; i < 16; ++i) {
        // The widgets have no parent that would free them, so the test has to delete whichever one
        // survives.
        auto* w = new Rebuilder;
        w->group = &group;
        w->dead = &dead;
        group << w;
    }
    qApp->installEventFilter(&dead);
    {
        // A service of its own, limited to this block, installs the palette and is gone before the
        // original one is restored.
        AppearanceService service;
        service.setAppliesKitPalette(true);
    }
    // Removed before the palette is restored, since that sends palette events of its own which do
    // not belong to the count.
    qApp->removeEventFilter(&dead);
    QApplication::setPalette(original);
    // Of 16 widgets one remains. Without this check, zero late deliveries could also mean that
    // nothing was ever deleted.
    EXPECT_EQ(dead.gone.size(), 15) << "the first one reached deleted the others";
    EXPECT_EQ(dead.deliveries, 0);
    // The entries of deleted widgets are null, and deleting null does nothing.
    for (const QPointer<QWidget>& w : group) delete w.data(); // the survivor
}

TEST(QNMotion, TokensAndSpring) {
    EXPECT_EQ(QNMotion::reveal().durationMs, 200);
    EXPECT_EQ(QNMotion::select().durationMs, 150);
    EXPECT_EQ(QNMotion::page().durationMs, 220);
    EXPECT_EQ(QNMotion::preview().durationMs, 1600);
    EXPECT_EQ(QNMotion::preview().curve.type(), QEasingCurve::Linear);
    EXPECT_EQ(QNMotion::pageTransition().offset, QPointF(24, 0));
    EXPECT_TRUE(QNMotion::pageTransition().fades);
    EXPECT_TRUE(QNMotion::revealTransition().fromTopEdge);
    EXPECT_TRUE(QNMotion::revealTransition().fades);
    // The spring starts at rest, ends settled, and overshoots by well under 1 %.
    EXPECT_DOUBLE_EQ(QNMotion::springProgress(0), 0);
    EXPECT_DOUBLE_EQ(QNMotion::springProgress(1), 1);
    double peak = 0;
    // Samples 101 points in steps of 0.01. Dividing by 100.0 matters: with integers every step
    // before the last would give 0.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, QNMotion::springProgress(i / 100.0));
    EXPECT_LT(peak, 1.01);
    EXPECT_GT(QNMotion::springProgress(0.5), 0.9);
    // Measured just short of the end, so a curve that only jumps to 1 at its last step would fail.
    EXPECT_NEAR(QNMotion::disclosure().curve.valueForProgress(0.999), 1.0, 0.01);
}

TEST(SymbolIcons, KitSymbolsResolveToThemeIconsOrOurOwnDrawings) {
    // Symbols the kit's components draw.
    const char* kit[] = {"questionmark.circle", "xmark.circle.fill", "eye", "eye.slash", "plus.circle.fill", "pencil",
                         "trash", "chevron.right", "chevron.left", "chevron.up.chevron.down", "checkmark", "text.cursor",
                         "gearshape"};
    for (const char* name : kit) {
        const bool fromTheme = SymbolIcons::isFromTheme(name);
        EXPECT_TRUE(fromTheme || SymbolIcons::hasOwnDrawing(name)) << name;
        // Only names served by the theme need a file behind them; the kit's own drawings have none
        // to check.
        if (fromTheme) {
            EXPECT_TRUE(SymbolIcons::themeFile(SymbolIcons::freedesktopName(name)).endsWith(".svg")) << name;
        }
    }
    EXPECT_EQ(SymbolIcons::freedesktopName("gearshape"), "emblem-system-symbolic");
    EXPECT_EQ(SymbolIcons::freedesktopName("no.such.symbol"), "");
    EXPECT_EQ(SymbolIcons::themeFile("no-such-icon-symbolic"), "");
}

TEST(SymbolIcons, GlyphsAreTintedAndUnknownNamesGetTheFallback) {
    // The last name belongs to no symbol, yet it must pass the same checks, so the fallback is
    // tinted and sized like any glyph.
    for (const char* name : {"gearshape", "chevron.up.chevron.down", "no.such.symbol"}) {
        // A size of 16 at a pixel ratio of 2.0 gives an image of 32 by 32 pixels.
        const QImage image = SymbolIcons::pixmap(name, 16, QColor(255, 0, 0), 2.0).toImage();
        EXPECT_EQ(image.size(), QSize(32, 32)) << name;
        int painted = 0;
        bool onlyTint = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A fully transparent pixel has no meaningful colour and would wrongly fail the
                // tint check.
                if (c.alpha() == 0) continue;
                ++painted;
                // The margin of 5 allows for rounding at half transparent edges, where the colour
                // is recovered from premultiplied values.
                if (c.red() < 250 || c.green() > 5 || c.blue() > 5) onlyTint = false;
            }
        EXPECT_GT(painted, 20) << name;
        EXPECT_TRUE(onlyTint) << name << " is drawn in the tint colour only";
    }
}

} // namespace
