/*
 * Checks the tables that translate key codes and modifier bits to X11 keysyms and masks and back,
 * then the platform registry and the wording of platform errors. Key translation is exact in both
 * directions for mapped codes, but modifier masks lose the side of the key. No display or other
 * fixture is needed.
 */
#include "Platform/KeyTranslation.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTranslation, KeyCodesRoundTripThroughKeysyms) {
    struct Case { quint16 code; quint32 keysym; };
    // Code 0 is a real key, so a missing mapping has to be an empty optional and not 0. Codes 22
    // and 23 give the digits 6 and 5, in falling order, so digits cannot be computed from an
    // offset.
    for (const Case c : {Case{0, 0x61}, Case{49, 0x20}, Case{36, 0xff0d}, Case{51, 0xff08}, Case{117, 0xffff},
                         Case{22, 0x36}, Case{23, 0x35}, Case{122, 0xffbe}, Case{126, 0xff52}, Case{57, 0xffe5}}) {
        EXPECT_EQ(KeyTranslation::keysymForKeyCode(c.code), c.keysym) << c.code;
        EXPECT_EQ(KeyTranslation::keyCodeForKeysym(c.keysym), c.code) << c.code;
    }
    EXPECT_EQ(KeyTranslation::keyCodeForKeysym(0x41), 0); // upper-case A is the A key
    EXPECT_FALSE(KeyTranslation::keysymForKeyCode(63));   // Fn has no X11 key
    // Every mapped keysym maps back to its own code.
    for (int code = 0; code < 128; ++code)
        if (auto sym = KeyTranslation::keysymForKeyCode(quint16(code))) {
            // Two codes sharing one keysym would fail here, since the way back can return only one
            // of them.
            EXPECT_EQ(KeyTranslation::keyCodeForKeysym(*sym), code);
        }
}

TEST(KeyTranslation, ModifiersAndSides) {
    using namespace KeyTranslation;
    EXPECT_EQ(x11MaskForModifiers(16), x11Mod1Mask);
    // 243 is 1 + 2 + 16 + 32 + 64 + 128, every bit but 4 and 8. Six bits become three masks
    // because left and right share one, and shift stays out.
    EXPECT_EQ(x11MaskForModifiers(243), x11ControlMask | x11Mod1Mask | x11Mod4Mask);
    EXPECT_EQ(x11MaskForModifiers(8 | 128), x11ShiftMask | x11Mod4Mask);
    // Lock and Mod2 have no modifier bit and are dropped. A mask does not tell the side, so each
    // one returns a single bit, here 1 and 64.
    EXPECT_EQ(modifiersForX11Mask(x11ControlMask | x11Mod4Mask | x11LockMask | x11Mod2Mask), 1 | 64);
    EXPECT_EQ(modifierBitForKeysym(0xffe2), 0x08); // Shift_R
    EXPECT_EQ(modifierBitForKeysym(0xffea), 0x20); // Alt_R
    EXPECT_EQ(modifierBitForKeysym(0xfe03), 0x20); // ISO_Level3_Shift
    EXPECT_FALSE(modifierBitForKeysym(0x61));
    // The loop ends when the bit reaches 0x100, which needs a type wider than eight bits; in a
    // quint8 it would wrap to 0 and never stop.
    for (quint16 bit = 1; bit <= 0x80; bit <<= 1) EXPECT_EQ(modifierBitForKeysym(*keysymForModifierBit(bit)), bit);
}

struct Widget { virtual ~Widget() = default; virtual int answer() = 0; };
struct FortyTwo : Widget { int answer() override { return 42; } };

TEST(PlatformRegistry, HoldsOneImplementationPerInterface) {
    PlatformRegistry registry;
    EXPECT_EQ(registry.get<Widget>(), nullptr);
    // The explicit template argument files the object under the interface; lookups ask for Widget,
    // not for the concrete type.
    registry.set<Widget>(std::make_shared<FortyTwo>());
    ASSERT_NE(registry.get<Widget>(), nullptr);
    EXPECT_EQ(registry.get<Widget>()->answer(), 42);
    registry.reset<Widget>();
    EXPECT_EQ(registry.get<Widget>(), nullptr);
}

TEST(PlatformError, Descriptions) {
    EXPECT_EQ(PlatformError::notAvailable("Spotlight search").description(), "Spotlight search is not available on this system.");
    EXPECT_EQ(PlatformError::failed("Moving the window", "BadWindow").description(), "Moving the window failed. BadWindow");
}

} // namespace
