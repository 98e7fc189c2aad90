// The texts of engine settings: humanised words, titles from keys, subtitles from descriptions and shown values.
#include "Halden/Settings/Voice/OndelSettingFormat.h"

#include "VoiceSettingsSupport.h"

#include <QLocale>

namespace F = OndelSettingFormat;

// Runs tables of inputs through the OndelSettingFormat functions, which turn an engine key,
// description or value into the text a user reads. The functions take plain values and need no
// store or engine. The number texts do depend on the default locale, so that test sets it
// explicitly and changes it halfway.
TEST(OndelSettingFormat, Humanize) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ui_language", "UI Language"}, {"vocabulary_boost", "Vocabulary Boost"}, {"meetings", "Meetings"},
        {"macOS_only", "MacOS Only"},   {"ui", "UI"},                             {"UI", "UI"},
        {"Ui", "Ui"},                   {"a__b", "A B"},                          {"", ""},
        {"_. ._", ""},                  {"ui.ui_x", "UI UI X"},                   {"  two  words ", "Two Words"},
        {"éclair", "Éclair"},           {"ßtraße", "SStraße"},
    };
    // Underscores, dots and blanks separate words, and runs of them count once, so "_. ._" leaves
    // nothing. A word has its first letter raised and the rest kept, as in "MacOS". Just the exact
    // word "ui" becomes "UI"; "Ui" stays. Raising "ß" yields two letters, "SS".
    for (const auto& c : cases) EXPECT_EQ(F::humanize(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(OndelSettingFormat, TitleTakesThePartAfterTheFirstPiece) {
    const struct {
        const char* key;
        const char* title;
    } cases[] = {
        {"meetings.retention", "Retention"}, {"capture.screen.fps", "Screen Fps"}, {"history_retention", "History Retention"},
        {".x.y", "Y"},                       {"x.", "X"},                          {".", ""},
        {"..a", "A"},                        {"a..b", "B"},                        {"labs.ui_mode", "UI Mode"},
    };
    // Empty pieces between dots do not count: ".x.y" has the pieces x and y and gives "Y", while
    // "x." has one piece, which is then kept. Without a dot the whole key is the title.
    for (const auto& c : cases) EXPECT_EQ(F::title(c.key), QString(c.title)) << c.key;
}

TEST(OndelSettingFormat, SubtitleIsTheFirstSentenceWithoutItsStop) {
    const QString sentence110 = QString(109, QLatin1Char('a')) + QLatin1Char('b');
    // The limit of 110 characters is measured with the stop still there: 110 letters and a stop
    // make 111, so there is no subtitle.
    const QString sentence111WithStop = QString(110, QLatin1Char('a')) + QLatin1Char('.');
    // 110 characters of which one is a family emoji made of several code points.
    const QString emojiSentence = QString(109, QLatin1Char('a')) + QString::fromUtf8("👨‍👩‍👧");
    const struct {
        QString about;
        std::optional<QString> subtitle;
    } cases[] = {
        {" \n \t", std::nullopt},
        {"", std::nullopt},
        {"Keeps recordings. Older ones are deleted.", QString("Keeps recordings")},
        {"One sentence.", QString("One sentence")},
        {"  Padded.\n", QString("Padded")},
        {"Uses model 2.5 for speed. Then more.", QString("Uses model 2.5 for speed")},
        {"Works e.g. here", QString("Works e.g")},
        {". Starts with a stop", std::nullopt},
        {sentence110, sentence110},
        {sentence111WithStop, std::nullopt},
        {emojiSentence, emojiSentence},
        {"Ends with two.. ", QString("Ends with two.")},
    };
    // A stop ends the sentence when a blank or the end follows, so "2.5" survives but "e.g. here"
    // is cut after "e.g". The emoji case has more than 110 UTF-16 units and still passes, so
    // length must be counted in visible characters, not with QString::size().
    for (const auto& c : cases) EXPECT_EQ(F::subtitle(c.about), c.subtitle) << c.about.toStdString();
}

TEST(OndelSettingFormat, DisplayOfEachValueCase) {
    // Held in an optional so that the US locale can end before the German one starts.
    std::optional<DefaultLocale> locale;
    locale.emplace(QLocale(QLocale::English, QLocale::UnitedStates));
    using V = OndelSettingValue;
    const struct {
        V value;
        const char* text;
    } cases[] = {
        {V::boolean(true), "On"},       {V::boolean(false), "Off"},    {V::fromNumber(3), "3"},
        {V::fromNumber(1234.5), "1,234.5"}, {V::fromNumber(-0.25), "-0.25"}, {V::fromNumber(1e6), "1,000,000"},
        {V::string("fast"), "fast"},    {V::string(""), "None"},       {V::none(), "None"},
        {V::otherJson("[1,2]"), "Not Editable Here"},
    };
    for (const auto& c : cases) EXPECT_EQ(F::display(c.value), QString(c.text)) << c.text;
    locale.reset();
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(F::display(V::fromNumber(1234.5)), "1.234,5") << "the user's locale";
}

TEST(OndelSettingFormat, OnlyTwoKeysMayBeCleared) {
    EXPECT_EQ(F::nullableChoiceKeys(), (QSet<QString>{"ui_language", "meetings.retention"}));
    // Near misses in case, length and trailing blanks: the lookup is by exact key.
    for (const char* key : {"UI_language", "meetings", "retention", "meetings.retention ", "ui_language.x"})
        EXPECT_FALSE(F::nullableChoiceKeys().contains(key)) << key;
}
