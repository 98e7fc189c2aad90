// The speech model screens: the model list's order, descriptions, states and taps, the language card, and the
// comparison's rows, best cells, primary column, action cells and message, as tables; then the pages offscreen
// on the fake engine.
#include "Halden/Settings/Voice/OndelModelComparison.h"
#include "Halden/Settings/Voice/OndelModelMeasure.h"
#include "Halden/Settings/Voice/OndelModelsModel.h"
#include "Halden/Settings/Voice/OndelModelsPages.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPaneModel.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include "VoiceSettingsSupport.h"

namespace MM = OndelModelsModel;
namespace CM = OndelModelComparisonModel;
namespace R = EngineReplies;
using Choice = OndelModelChoices::Choice;
using State = Choice::State;

namespace {

// The name is the id in capitals, so a test can tell which of the two a function returned: "en-us"
// comes back as "EN-US". By default the model is not installed, not in use and knows English
// alone.
OndelModel model(const QString& id, bool installed = false, bool selected = false, const QStringList& languages = {"en"},
                 const QString& size = {}) {
    OndelModel m;
    m.id = id;
    m.name = id.toUpper();
    m.installed = installed;
    m.selected = selected;
    m.languages = languages;
    m.size = size;
    return m;
}

// The status always contains a model, even when neither a preparing step nor an error is given.
// Tests for a missing status pass std::nullopt instead.
OndelStatus statusWith(const QString& id, std::optional<QString> preparing = std::nullopt, std::optional<QString> error = std::nullopt,
                       const QString& language = "en") {
    OndelStatus s;
    OndelStatus::Model m;
    m.id = id;
    m.preparing = preparing;
    m.error = error;
    m.language = language;
    s.model = m;
    return s;
}

// The defaults describe a downloaded model with a known wait, no error rate set and not
// recommended, so a test sets only the property it is about.
Choice choice(const QString& id, State state = State::downloaded, std::optional<qint64> waitMs = 500, const QString& size = "1.6 GB") {
    Choice c;
    c.id = id;
    c.name = id;
    c.state = state;
    c.waitMs = waitMs;
    c.size = size;
    c.languages = {1, "English"};
    return c;
}

const OndelModelMeasure* row(const QList<OndelModelMeasure>& rows, const QString& label) {
    for (const OndelModelMeasure& r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

QStringList ids(const QList<OndelModel>& models) {
    QStringList out;
    for (const OndelModel& m : models) out << m.id;
    return out;
}

} // namespace

// --- model list ----------------------------------------------------------------------------------------------------

TEST(OndelModelsModel, TheRecommendedModelComesFirst) {
    // Without the recommended model the engine's order is kept: "b" stays before "a", so there is
    // no sorting by name. With it, that one model moves to the front and the rest keep their
    // relative order.
    EXPECT_EQ(ids(MM::orderedModels({model("b"), model("a")})), (QStringList{"b", "a"}));
    EXPECT_EQ(ids(MM::orderedModels({model("b"), model(MM::recommendedId), model("a")})), (QStringList{MM::recommendedId, "b", "a"}));
}

TEST(OndelModelsModel, LanguageSummary) {
    const struct {
        QStringList codes;
        QString text;
    } cases[] = {
        {{}, "Any language"},
        {{"auto"}, "Auto-Detect"},
        {{"en"}, "English"},
        {{"en", "de"}, "English, German"},
        {{"en", "de", "zz"}, "English, German, zz"},
        {{"en", "de", "fr", "es", "it"}, "5 languages"},
    };
    // Up to three codes are listed by name, and a code without a known name, such as "zz", appears
    // as it is. Five codes turn into a count. An empty list and "auto" are separate cases with
    // separate texts.
    for (const auto& c : cases) EXPECT_EQ(MM::languageSummary(c.codes), c.text) << c.codes.join(",").toStdString();
}

TEST(OndelModelsModel, Description) {
    const OndelModel sized = model("m", false, false, {"en"}, "1.6 GB");
    const OndelModel bare = model("m", false, false, {"en"}, "");
    const std::optional<OndelStatus> failing = statusWith("m", std::nullopt, QString("Out of memory"));
    const struct {
        const char* label;
        OndelModel model;
        std::optional<QString> progress;
        std::optional<OndelStatus> status;
        QString text;
    } cases[] = {
        {"size", sized, std::nullopt, std::nullopt, QString::fromUtf8("English  ·  1.6 GB")},
        {"no size", bare, std::nullopt, std::nullopt, "English"},
        {"engine error first", sized, std::nullopt, failing, QString::fromUtf8("Out of memory  ·  English  ·  1.6 GB")},
        {"progress before the error", sized, QString("Downloading 1.2 MB"), failing,
         QString::fromUtf8("Downloading 1.2 MB  ·  English  ·  1.6 GB")},
        {"another model's error", sized, std::nullopt, statusWith("other", std::nullopt, QString("x")), QString::fromUtf8("English  ·  1.6 GB")},
    };
    // At most one text comes before the languages and size: the progress if there is one,
    // otherwise the error. The error counts only when the status is about this very model, so the
    // one reported for "other" leaves the description of "m" unchanged. An empty size drops out
    // along with its separator.
    for (const auto& c : cases) EXPECT_EQ(MM::description(c.model, c.progress, c.status), c.text) << c.label;
}

TEST(OndelModelsModel, RightHandStateAndTaps) {
    const struct {
        const char* label;
        OndelModel model;
        bool preparing;
        std::optional<QString> installing;
        std::optional<OndelStatus> status;
        MM::Trailing trailing;
        MM::Tap tap;
    } cases[] = {
        {"in use", model("m", true, true), false, std::nullopt, std::nullopt, {"In Use"}, MM::Tap::nothing},
        {"in use while preparing", model("m", true, true), true, std::nullopt, std::nullopt, {"Loading"}, MM::Tap::nothing},
        {"installed", model("m", true), false, std::nullopt, std::nullopt, {"Installed"}, MM::Tap::use},
        {"installed while another prepares", model("m", true), true, QString("x"), std::nullopt, {"Installed"}, MM::Tap::nothing},
        {"installing", model("m"), true, QString("m"), std::nullopt, {"Installing"}, MM::Tap::nothing},
        {"preparing in the status", model("m"), false, std::nullopt, statusWith("m", QString("downloading")), {"Installing"}, MM::Tap::install},
        {"not installed", model("m"), false, std::nullopt, std::nullopt, {"Install", true}, MM::Tap::install},
    };
    // The label and the tap are worked out separately. trailing() compares the installing id with
    // the model, so an installed "m" keeps "Installed" while "x" is being installed. tap() sees
    // just the model and the preparing flag, and that flag blocks taps on all models, not only on
    // the one being prepared.
    for (const auto& c : cases) {
        EXPECT_EQ(MM::trailing(c.model, c.preparing, c.installing, c.status), c.trailing) << c.label;
        EXPECT_EQ(MM::tap(c.model, c.preparing), c.tap) << c.label;
    }
}

TEST(OndelModelsModel, TheLanguageCardIsForTheModelInUseWithSeveralLanguages) {
    EXPECT_FALSE(MM::languageCardModel({model("a", true, false, {"en", "de"})}).has_value()) << "not in use";
    EXPECT_FALSE(MM::languageCardModel({model("a", true, true, {"en"})}).has_value()) << "one language";
    // Model "a" also knows two languages but is not in use, so the search has to pass over it and
    // return "b".
    const auto shown = MM::languageCardModel({model("a", true, false, {"en", "de"}), model("b", true, true, {"en", "de"})});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->id, "b");
    // The status says "de" while the first code of the list is "en", so this result can only have
    // come from the status. Without a status the first code is taken, and a model without codes
    // gives an empty selection.
    EXPECT_EQ(MM::languageSelection(*shown, statusWith("b", std::nullopt, std::nullopt, "de")), "de") << "the engine's language";
    EXPECT_EQ(MM::languageSelection(*shown, std::nullopt), "en") << "else the first code";
    EXPECT_EQ(MM::languageSelection(model("c", true, true, {}), std::nullopt), "");
    EXPECT_EQ(MM::moreModelsTitle(1), "1 More Models");
}

TEST(VoiceTranscriptionPaneModel, SpeechModelValue) {
    EXPECT_EQ(VoiceTranscriptionPaneModel::speechModelValue(std::nullopt), "Engine's Current Model");
    EXPECT_EQ(VoiceTranscriptionPaneModel::speechModelValue(model("en-us")), "EN-US");
}

// --- comparison ---------------------------------------------------------------------------------------------------

TEST(OndelModelMeasure, WaitRow) {
    const struct {
        std::optional<qint64> waitMs;
        QString text;
        std::optional<double> score;
    } cases[] = {
        {0, "No wait", 1.0}, {999, "Under 1 s", 0.0}, {1000, "1 s", -1.0}, {1499, "1 s", -1.0},
        {1500, "2 s", -2.0},  {std::nullopt, QString::fromUtf8("\u2014"), std::nullopt},
    };
    // Waits of a second or more are rounded to the nearest second, so 1499 ms reads "1 s" and 1500
    // ms reads "2 s". The score is that number negated, which makes a higher score better. Shorter
    // waits rank above all of these: 0 for under a second and 1 for no wait. An unknown wait shows
    // a dash and has no score.
    for (const auto& c : cases) {
        const OndelModelMeasure wait = OndelModelMeasure::all({choice("a", State::downloaded, c.waitMs)}).first();
        EXPECT_EQ(wait.label, "Wait When You Stop");
        EXPECT_EQ(wait.values, QStringList{c.text}) << c.text.toStdString();
        EXPECT_EQ(wait.scores.first(), c.score) << c.text.toStdString();
    }
}

TEST(OndelModelMeasure, BestCells) {
    // Builds one column per wait, with the position as the id, and returns the best cell of the
    // first row, which is the wait row.
    const auto waits = [](std::initializer_list<std::optional<qint64>> ms) {
        QList<Choice> choices;
        for (const auto& m : ms) choices << choice(QString::number(choices.size()), State::downloaded, m);
        return OndelModelMeasure::all(choices).first().best();
    };
    // The scores are 0, 1 and -2, so the middle column wins. In the next case two columns share
    // the score 1, and the row then has no best cell rather than the first of the two.
    EXPECT_EQ(waits({500, 0, 2000}), std::optional<qsizetype>(1));
    EXPECT_FALSE(waits({0, 0, 2000}).has_value()) << "a tie has no best cell";
    EXPECT_FALSE(waits({std::nullopt, std::nullopt}).has_value()) << "no scores";
    // A column without a score does not compete: 3000 ms scores -3 and still wins as the only one
    // measured.
    EXPECT_EQ(waits({std::nullopt, 3000}), std::optional<qsizetype>(1));
}

TEST(OndelModelMeasure, ErrorRateRow) {
    QList<Choice> choices{choice("a"), choice("b"), choice("c")};
    EXPECT_EQ(OndelModelMeasure::all(choices).size(), 4) << "no error rates: no row";
    choices[1].errorRate = Choice::ErrorRate{"word error RATE", 20};
    // The measure's name is compared without regard to letter case, so "word error RATE" counts. A
    // rate under a different name must not be set beside it, and its column reads "Not measured"
    // just like the one without any rate.
    choices[2].errorRate = Choice::ErrorRate{"other measure", 50};
    const QList<OndelModelMeasure> rows = OndelModelMeasure::all(choices);
    // The error rate row goes in second place and pushes the later ones down, so rows are better
    // looked up by label than by a fixed index.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].label, "Word Error Rate");
    EXPECT_EQ(rows[1].values, (QStringList{"Not measured", "1 in 20", "Not measured"}));
    EXPECT_EQ(rows[1].best(), std::optional<qsizetype>(1));
}

TEST(OndelModelMeasure, VocabularyChecks) {
    QList<Choice> choices{choice("a"), choice("b"), choice("c")};
    choices[0].readsVocabulary = true;
    const OndelModelMeasure* one = row(OndelModelMeasure::all(choices), "Reads Your Vocabulary");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->showsCheck);
    EXPECT_EQ(one->values, (QStringList{"Yes", QString::fromUtf8("\u2014"), QString::fromUtf8("\u2014")}));
    EXPECT_EQ(one->best(), std::optional<qsizetype>(0)) << "a single model is emphasised";
    choices[2].readsVocabulary = true;
    // Models "a" and "c" now both read the vocabulary, so neither stands out and the row has no
    // best cell.
    EXPECT_FALSE(row(OndelModelMeasure::all(choices), "Reads Your Vocabulary")->best().has_value()) << "two: checks without emphasis";
}

TEST(OndelModelMeasure, DownloadScores) {
    const struct {
        State state;
        QString size;
        double bytes;
    } cases[] = {
        {State::notDownloaded, "1.6 GB", 1.6e9}, {State::preparing, "1.6 GB", 1.6e9}, {State::notDownloaded, "1.6 gb", 1.6e9},
        {State::notDownloaded, "300 MB", 3e8},   {State::notDownloaded, "1,6 GB", 0},     {State::notDownloaded, "1.6GB", 0},
        {State::notDownloaded, "1.6 GiB", 0},    {State::notDownloaded, "", 0},         {State::downloaded, "1.6 GB", 0},
        {State::onComputer, "1.6 GB", 0},
    };
    // The size is parsed as a number with a decimal point, a space and a decimal unit in any
    // letter case: "1.6 GB" gives 1.6e9 and "300 MB" gives 3e8. A comma, a missing space, "GiB" or
    // an empty text gives 0. A model that is downloaded or on the computer also counts 0, whatever
    // its size says, while one that is still preparing keeps its full size.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(OndelModelMeasure::downloadBytes(choice("a", c.state, 0, c.size)), c.bytes) << c.size.toStdString();

    const QList<Choice> choices{choice("a", State::inUse), choice("b", State::onComputer), choice("c", State::notDownloaded, 0, "1.6 GB")};
    const OndelModelMeasure* download = row(OndelModelMeasure::all(choices), "Download");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->values, (QStringList{"Downloaded", "On this computer", "1.6 GB"}));
    EXPECT_FALSE(download->best().has_value()) << "two models on the computer tie";
    // Without "b" the row compares 0 bytes with 1.6e9, and the smaller download wins, so the model
    // that is already there is the best cell.
    EXPECT_EQ(row(OndelModelMeasure::all({choices[0], choices[2]}), "Download")->best(), std::optional<qsizetype>(0));
}

TEST(OndelModelComparisonModel, PrimaryColumnAndActions) {
    Choice inUse = choice("a", State::inUse);
    inUse.recommended = true;
    Choice preparing = choice("b", State::preparing);
    preparing.recommended = true;
    Choice downloaded = choice("c", State::downloaded);
    downloaded.recommended = true;
    // Three columns are recommended, but "a" is in use and "b" is preparing, so the first one that
    // still offers an action is "c" at index 2. The next line shows that there is no fallback: "d"
    // could be used but is not recommended, so no column is primary.
    EXPECT_EQ(CM::primaryIndex({inUse, preparing, downloaded, choice("d")}), std::optional<qsizetype>(2));
    EXPECT_FALSE(CM::primaryIndex({inUse, choice("d")}).has_value());

    using K = CM::Action::Kind;
    const struct {
        const char* label;
        Choice choice;
        std::optional<QString> installing;
        std::optional<QString> progress;
        CM::Action action;
    } cases[] = {
        {"in use", inUse, std::nullopt, std::nullopt, {K::inUse, "In Use"}},
        {"preparing", preparing, std::nullopt, QString("Downloading 1.2 MB"), {K::progress, "Downloading 1.2 MB"}},
        {"preparing without progress", preparing, std::nullopt, std::nullopt, {K::progress, "Preparing"}},
        {"installing, not yet preparing", choice("e", State::notDownloaded), QString("e"), QString("Starting download"),
         {K::progress, "Starting download"}},
        {"download with size", choice("e", State::notDownloaded, 0, "1.6 GB"), std::nullopt, std::nullopt, {K::button, "Download 1.6 GB", true}},
        {"download without size", choice("e", State::notDownloaded, 0, ""), std::nullopt, std::nullopt, {K::button, "Download", true}},
        {"downloaded", downloaded, std::nullopt, std::nullopt, {K::button, "Use"}},
        {"on the computer", choice("f", State::onComputer), std::nullopt, std::nullopt, {K::button, "Use"}},
    };
    // The state alone does not decide the cell. Model "e" is still marked as not downloaded when
    // its id matches the installing one, and it must show progress instead of a second download
    // button. Progress text takes the place of "Preparing" when there is some. The trailing true
    // marks the buttons that start a download, as opposed to "Use".
    for (const auto& c : cases) EXPECT_EQ(CM::action(c.choice, c.installing, c.progress), c.action) << c.label;
}

TEST(OndelModelComparisonModel, TheMessagePrefersTheEnginesModelError) {
    EXPECT_EQ(CM::message(statusWith("a", std::nullopt, QString("Model file damaged")), QString("Couldn't install the model: x")),
              std::optional<QString>("Model file damaged"));
    // This status has a model but no error, so the second argument is used. The message is absent
    // only when neither source has one.
    EXPECT_EQ(CM::message(statusWith("a"), QString("Couldn't install the model: x")), std::optional<QString>("Couldn't install the model: x"));
    EXPECT_FALSE(CM::message(std::nullopt, std::nullopt).has_value());
}

// --- pages --------------------------------------------------------------------------------------------------------

namespace {

// Builds a choice in the engine's own JSON form, where states are hyphenated words such as
// "in-use" and "not-downloaded". Each choice has one language, which keeps the language label the
// same across columns.
QJsonObject choiceJson(const QString& id, const QString& state, bool recommended, const QString& size = "1.6 GB") {
    return {{"id", id}, {"name", id.toUpper()}, {"recommended", recommended}, {"blurb", "A model."}, {"wait_ms", 800},
            {"languages", QJsonObject{{"count", 1}, {"label", "English"}}}, {"reads_vocabulary", true}, {"state", state}, {"size", size}};
}

// The host is declared after the navigation and so is destroyed first, taking the pages that were
// created as its children with it. At that time the navigation and the base fixture's store still
// exist.
struct PagesFixture : StoreFixture {
    QNSettingsPageNavigation navigation;
    QWidget host;
    void SetUp() override {
        QNSettingsPageNavigation::install(&host, &navigation);
        host.resize(560, 900);
        host.show();
    }
    // Anything still presented is dismissed while the host and the navigation are both alive,
    // before the members are destroyed.
    void TearDown() override { navigation.dismissAll(); }
    // Scripts an answer for each of the five reads, then refreshes the store. Clearing the fake at
    // the end means that commandNames() afterwards reflects what the test itself caused. A page
    // must be created after this call to start from the loaded data.
    void load(const QList<QJsonObject>& models, const QJsonObject& choices) {
        fake.answer("settings-get", R::settings({}));
        fake.answer("model-list", R::models(models));
        fake.answer("vocabulary-list", R::vocabulary({}));
        fake.answer("status", R::status("en"));
        fake.answer("model-choices", choices);
        refresh();
        fake.clear();
    }
};

} // namespace

TEST_F(PagesFixture, WithoutChoicesThePageShowsTheModelList) {
    fake.refuse("model-choices", "unsupported", "No choices.");
    load({R::model("a", "A", true, false, {"en"}), R::model(MM::recommendedId, "Parakeet", false, false, {"en"}),
          R::model("en", "English", true, true, {"en", "de"})},
         {});
    // The current language is changed to "de" although the model lists "en" first. The picker
    // check below would otherwise pass with the first-code fallback too.
    QJsonObject status = R::status("en");
    QJsonObject inUse = status.value("model").toObject();
    inUse.insert("language", "de");
    status.insert("model", inUse);
    fake.answer("status", status);
    // load() has scripted an answer for this command, so the refusal is set again before the
    // refresh that counts. Without choices in the store the page builds the model list instead of
    // the comparison.
    fake.refuse("model-choices", "unsupported", "No choices.");
    refresh();
    ASSERT_FALSE(store->modelChoices().has_value());
    auto* page = new OndelModelsPage(*store, &host);
    page->show();
    ASSERT_NE(page->modelList(), nullptr);
    EXPECT_EQ(page->comparison(), nullptr);
    EXPECT_EQ(page->moreModelsRow(), nullptr);
    EXPECT_EQ(page->modelList()->cardIds(), (QStringList{MM::recommendedId, "a", "en"}));
    ASSERT_NE(page->languageCard()->row(), nullptr) << "the model in use knows two languages";
    EXPECT_EQ(page->languageCard()->row()->picker()->selection().toString(), "de") << "the engine's current language";

    // The model in use does nothing; an installed one is used; another is installed.
    fake.clear();
    // Cards are in the order of cardIds(), so index 2 is "en", the model in use, and index 1 is
    // the installed "a". The recommended model at index 0 is not clicked, which is why no install
    // may appear among the commands.
    page->modelList()->cards()[2]->click();
    page->modelList()->cards()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().contains("model-use"); })) << fake.commandNames().join(",").toStdString();
    EXPECT_FALSE(fake.commandNames().contains("model-install"));
}

TEST_F(PagesFixture, TheComparisonRowsAndItsButtons) {
    QJsonObject choices = R::choices();
    // The ready-made reply keeps its other fields, while its columns are replaced by one model in
    // use and one recommended model that can be downloaded. The "more" count is what the title of
    // the extra row is built from.
    choices.insert("choices", QJsonArray{choiceJson("en", "in-use", false), choiceJson("big", "not-downloaded", true)});
    choices.insert("more", 2);
    load({R::model("en", "English", true, true, {"en"})}, choices);
    ASSERT_TRUE(store->modelChoices().has_value());
    auto* page = new OndelModelsPage(*store, &host);
    page->show();
    ASSERT_NE(page->comparison(), nullptr);
    EXPECT_EQ(page->modelList(), nullptr);
    ASSERT_NE(page->moreModelsRow(), nullptr);
    EXPECT_EQ(page->moreModelsRow()->row()->label()->titleLabel()->text(), "2 More Models");
    EXPECT_TRUE(page->languageCard()->isHidden()) << "one language";

    OndelModelComparison* comparison = page->comparison();
    ASSERT_EQ(comparison->actions().size(), 2);
    // Actions follow the column order, so index 1 belongs to "big". The cast gives null for any
    // other kind of widget, which makes it a check on the button's style as well as on its
    // presence.
    auto* primary = qobject_cast<QNSettingsAccentButton*>(comparison->actions()[1]);
    ASSERT_NE(primary, nullptr) << "the recommended model not in use has the accent button";
    EXPECT_EQ(primary->text(), "Download 1.6 GB");
    // Column 0 also carries the size "1.6 GB", but a model in use shows "Downloaded" instead of
    // its size.
    EXPECT_EQ(comparison->valueLabels("Download")[0]->text(), "Downloaded");

    fake.refuse("model-install", "not-available", "Downloading speech models is not available on this system.");
    primary->click();
    // The error can be set while the store is still loading, so the wait covers both before the
    // commands and the message are examined.
    ASSERT_TRUE(waitUntil([&] { return store->error().has_value() && !store->isLoading(); }));
    EXPECT_TRUE(fake.commandNames().contains("model-install"));
    // Visibility is asked relative to the comparison, so the result depends on the message and the
    // widgets between them, not on whether the window is on screen.
    EXPECT_TRUE(waitUntil([&] { return comparison->message()->isVisibleTo(comparison); }));
    // The engine's reason is kept word for word behind a prefix that names the failed action.
    EXPECT_EQ(comparison->message()->text(), "Couldn't install the model: Downloading speech models is not available on this system.");
}
