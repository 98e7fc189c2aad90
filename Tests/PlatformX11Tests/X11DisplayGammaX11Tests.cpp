// Colour ramps on the virtual display, read back from its CRTCs over a connection of the test's own.
#include "Platform/Linux/SystemDisplayUtility.h"
#include "Platform/X11/X11DisplayGamma.h"

#include "Support/LogCapture.h"

#include <xcb/randr.h>

#include <gtest/gtest.h>

namespace {

// The red, green and blue ramps of the CRTC that drives `output`, as the X server holds them.
std::optional<ColourRamp::Ramps> serverRamps(const QString& output) {
    // A separate connection, so the result is what the server holds and not what the tested object
    // remembers.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<ColourRamp::Ramps> found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The "current" request returns the configuration the server already knows, without probing
    // the hardware again.
    auto* resources = xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr);
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources); ++i) {
        auto* info = xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr);
        // The name in the reply has no terminating null, so its length must be passed along.
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                               xcb_randr_get_output_info_name_length(info));
        // An output without a CRTC is not driven and has no ramps; the function then returns none,
        // as it does for an unknown name.
        if (name == output && info->crtc) {
            auto* gamma = xcb_randr_get_crtc_gamma_reply(c, xcb_randr_get_crtc_gamma(c, info->crtc), nullptr);
            // The three channels have the same length, so one count serves them all.
            const int n = gamma->size;
            ColourRamp::Ramps r;
            for (int k = 0; k < n; ++k) {
                r.red << xcb_randr_get_crtc_gamma_red(gamma)[k];
                r.green << xcb_randr_get_crtc_gamma_green(gamma)[k];
                r.blue << xcb_randr_get_crtc_gamma_blue(gamma)[k];
            }
            found = r;
            // xcb hands over its replies as malloc'ed memory that the caller frees. The ramps were
            // copied out above.
            std::free(gamma);
        }
        std::free(info);
    }
    std::free(resources);
    xcb_disconnect(c);
    return found;
}

const DisplayUtility::Location here{SystemDisplayUtility::place, DisplayUtility::Transport::desktop};

} // namespace

TEST(X11DisplayGamma, TemperatureAndGammaReachTheOutputsCrtcOrAreNotAvailable) {
    auto gamma = std::make_shared<X11DisplayGamma>();
    const auto outputs = gamma->outputs();
    ASSERT_FALSE(outputs.isEmpty());
    const DisplayGamma::Output output = outputs.first();
    EXPECT_FALSE(output.name.isEmpty());
    // Nothing has changed since the object was made, so there is no change to report.
    EXPECT_FALSE(gamma->takeScreenChange());

    LogCapture log("com.quorlin.app.DisplayControl");
    // Only the gamma part is given, so whatever detection finds below comes from the ramps alone.
    SystemDisplayUtility utility({nullptr, nullptr, [gamma] { return gamma; }, {}});
    // Which branch runs depends on the X server: some virtual displays report a ramp size of 0,
    // and the rest of the test would have nothing to set.
    if (output.gammaSize == 0) {
        // Virtual displays without gamma take neither setting, and say so.
        EXPECT_FALSE(utility.run(here, {"set", "-temperature=3500.0"}));
        EXPECT_FALSE(utility.run(here, {"set", "-gamma=1.2"}));
        EXPECT_TRUE(log.contains("Color temperature is not available on this system. No color ramps."));
        EXPECT_TRUE(log.contains("Gamma is not available on this system. No color ramps."));
        EXPECT_EQ(utility.detect(), std::nullopt);
        return;
    }
    EXPECT_EQ(utility.detect(), here);
    EXPECT_EQ(utility.run(here, {"set", "-temperature=3500.0", "-name=" + output.name}), DisplayUtility::Answer(QString("")));
    EXPECT_EQ(serverRamps(output.name), ColourRamp::make(3500, 1, output.gammaSize));
    EXPECT_EQ(utility.run(here, {"set", "-gamma=2.0"}), DisplayUtility::Answer(QString("")));
    // The gamma was set without a name and the temperature of 3500 set before is still part of the
    // ramp.
    EXPECT_EQ(serverRamps(output.name), ColourRamp::make(3500, 2, output.gammaSize));
    EXPECT_EQ(utility.run(here, {"get", "-temperature"}), DisplayUtility::Answer(QString("3500")));
    // Ramps of another size are refused.
    EXPECT_FALSE(gamma->setRamps(output.name, *ColourRamp::make(6500, 1, output.gammaSize + 1)));
    // The same values at the right length are accepted, so the refusal above was due to the size
    // alone.
    EXPECT_TRUE(gamma->setRamps(output.name, *ColourRamp::make(6500, 1, output.gammaSize)));
    // Also shows that the refused ramps left nothing behind and that a direct call replaces the
    // 3500 K ramp.
    EXPECT_EQ(serverRamps(output.name), ColourRamp::make(6500, 1, output.gammaSize));
}
