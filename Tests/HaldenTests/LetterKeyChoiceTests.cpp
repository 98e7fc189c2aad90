// The free letter a new application binding gets: the name's letters in order, then the alphabet, then A; the
// keys of every launcher binding count as taken, whatever their modifiers.
#include "Halden/Settings/Apps/LetterKeyChoice.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <gtest/gtest.h>

namespace {

QSet<quint16> allLetters() {
    return {KeyCode::a, KeyCode::b, KeyCode::c, KeyCode::d, KeyCode::e, KeyCode::f, KeyCode::g, KeyCode::h, KeyCode::i,
            KeyCode::j, KeyCode::k, KeyCode::l, KeyCode::m, KeyCode::n, KeyCode::o, KeyCode::p, KeyCode::q, KeyCode::r,
            KeyCode::s, KeyCode::t, KeyCode::u, KeyCode::v, KeyCode::w, KeyCode::x, KeyCode::y, KeyCode::z};
}

} // namespace

TEST(LetterKeyChoice, BestKeyWalksTheNameThenTheAlphabet) {
    const struct {
        const char* name;
        QSet<quint16> taken;
        quint16 expected;
    } cases[] = {
        {"Safari", {}, KeyCode::s},
        {"Safari", {KeyCode::s}, KeyCode::a},
        {"Safari", {KeyCode::s, KeyCode::a}, KeyCode::f},
        {"Safari", {KeyCode::s, KeyCode::a, KeyCode::f, KeyCode::r, KeyCode::i}, KeyCode::b}, // the alphabet after the name
        {"7 Tools", {}, KeyCode::t},                // digits and spaces are skipped
        {"7 Tools", {KeyCode::t}, KeyCode::o},
        {"Émile", {}, KeyCode::m},                  // É lower-cases to é, which is no letter of the table
        {"e\u0301mile", {}, KeyCode::m},            // e with a combining accent is one character, not e
        {"", {KeyCode::a}, KeyCode::b},
        {"1234", {}, KeyCode::a},
        {"Терминал", {KeyCode::a}, KeyCode::b},     // another script
    };
    for (const auto& c : cases) EXPECT_EQ(LetterKeyChoice::bestKey(QString::fromUtf8(c.name), c.taken), c.expected) << c.name;

    // Every letter taken: A all the same, never a missing key.
    EXPECT_EQ(LetterKeyChoice::bestKey("Safari", allLetters()), KeyCode::a);
    EXPECT_EQ(KeyCode::a, 0);
}

TEST(LetterKeyChoice, FirstFreeKeyCountsEveryBindingsKeyWhateverItsModifiers) {
    // A folder shortcut on Shift+Super+S and a website binding on F take their letters for applications too; a
    // binding without a key takes nothing.
    const QList<AppLauncherBinding> bindings{
        AppLauncherBinding::make("folder", KeyCode::s, ModifierSet::command | ModifierSet::shift, {}, "Sites", "/srv/sites"),
        AppLauncherBinding::make("web", KeyCode::f, std::nullopt, {}, "Forum", std::nullopt, "https://forum.example"),
        AppLauncherBinding::make("unbound", std::nullopt, std::nullopt, "org.a.desktop", "A"),
    };
    EXPECT_EQ(LetterKeyChoice::firstFreeKey(bindings, "Safari"), KeyCode::a);
    EXPECT_EQ(LetterKeyChoice::firstFreeKey(bindings.mid(2), "Safari"), KeyCode::s);
    EXPECT_EQ(LetterKeyChoice::firstFreeKey({}, "Safari"), KeyCode::s);
}
