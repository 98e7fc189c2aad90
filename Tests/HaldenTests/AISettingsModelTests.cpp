#include "AITextProcessing/BuiltInActions.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "Halden/Settings/AI/CustomActionEditorModel.h"
#include "Halden/Settings/AI/ModelPickerModel.h"
#include "HaldenCore/Config/ConfigManager.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace M = AIProcessingPaneModel;

namespace {

CustomAIAction action(const QString& id, const QString& name = "Name") {
    CustomAIAction a;
    a.id = id;
    a.displayName = name;
    a.systemPrompt = "Prompt";
    return a;
}

QStringList ids(const QList<CustomAIAction>& actions) {
    QStringList out;
    for (const auto& a : actions) out.append(a.id);
    return out;
}

} // namespace

TEST(AIProcessingPaneModel, TruncatedSplitsOnSpacesOnly) {
    struct Case {
        QString text;
        int words;
        QString expected;
    };
    const QList<Case> cases{
        {"Never use em dashes or semicolons", 4, QString::fromUtf8("Never use em dashes…")},
        {"Never use em dashes", 4, "Never use em dashes"},
        {"a   b  c", 4, "a   b  c"},                          // runs of spaces count once and stay as typed
        {"one\ntwo three four five", 4, "one\ntwo three four five"},  // a line break stays inside a piece
        {"one\ntwo three four five six", 4, QString::fromUtf8("one\ntwo three four five…")},
        {"one two", 0, QString::fromUtf8("…")},
        {"", 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(M::truncated(c.text, c.words), c.expected) << c.text.toStdString();
    EXPECT_EQ(M::styleRulesValue(" \n\t "), "None");
    EXPECT_EQ(M::styleRulesValue("  Be brief and kind always  "), QString::fromUtf8("Be brief and kind…"));
}

TEST(AIProcessingPaneModel, ActionRowDetailsAndHighlightTab) {
    CustomAIAction a = action("x");
    a.outputMode = "replaceClipboard";
    a.askQuestions = true;
    a.numberOfVersions = 3;
    EXPECT_EQ(M::actionRowDetails(a), (QStringList{"Paste / Replace Selection", "• Q&A", "• 3 versions"}));
    a.outputMode = "somethingNew";
    a.askQuestions = false;
    a.numberOfVersions = 1;
    EXPECT_EQ(M::actionRowDetails(a), QStringList{"Paste / Replace Selection"});
    a.outputMode = "explainedPreview";
    EXPECT_EQ(M::actionRowDetails(a), QStringList{"Preview with Explanation"});

    EXPECT_EQ(M::tabForHighlight("ai.correct", M::Tab::setup), M::Tab::actions);
    EXPECT_EQ(M::tabForHighlight("general.defaultBrowser", M::Tab::behavior), M::Tab::behavior);
}

TEST(AIProcessingPaneModel, ActionWritesKeepOrderAndDeleteTheSideFile) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.aiProcessing.customActions = {action("a"), action("b"), action("a")}; });

    M::upsertCustomAction(config, action("b", "Renamed"));
    M::upsertCustomAction(config, action("new"));
    const auto actions = config.config().aiProcessing.customActions;
    EXPECT_EQ(ids(actions), (QStringList{"a", "b", "a", "new"}));
    EXPECT_EQ(actions[1].displayName, "Renamed");

    // Deleting removes every entry with the id, then the side file.
    QDir(folder.path()).mkpath("ai_actions");
    writeFileBytes(folder.file("ai_actions/a.json"), "{}");
    M::deleteCustomAction(config, "a");
    EXPECT_EQ(ids(config.config().aiProcessing.customActions), (QStringList{"b", "new"}));
    EXPECT_FALSE(QFile::exists(folder.file("ai_actions/a.json")));

    // An identifier from an imported file that is not a single file name removes nothing outside the folder.
    writeFileBytes(folder.file("victim.json"), "{}");
    M::deleteCustomAction(config, "../victim");
    EXPECT_TRUE(QFile::exists(folder.file("victim.json")));

    // A shortcut recorded for an action that is gone writes nothing.
    QSignalSpy writes(&config, &ConfigManager::configChanged);
    M::setActionShortcut(config, "gone", 12, ModifierSet::command);
    EXPECT_EQ(writes.count(), 0);
    M::setActionShortcut(config, "b", 12, ModifierSet::command);
    EXPECT_EQ(config.config().aiProcessing.customActions[0].keyCode, quint16(12));
    EXPECT_EQ(config.config().aiProcessing.customActions[0].modifiers, ModifierSet::command);
    M::setActionShortcut(config, "b", std::nullopt, ModifierSet());
    EXPECT_FALSE(config.config().aiProcessing.customActions[0].keyCode.has_value());
}

TEST(AIProcessingPaneModel, ConstantsAreStoredAsTyped) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.aiProcessing.enabledBuiltInConstants = {"date", "home", "date"}; });
    QSignalSpy writes(&config, &ConfigManager::configChanged);
    M::setBuiltInConstant(config, BuiltInConstantKey::date, true); // already on: nothing written
    EXPECT_EQ(writes.count(), 0);
    M::setBuiltInConstant(config, BuiltInConstantKey::date, false);
    EXPECT_EQ(config.config().aiProcessing.enabledBuiltInConstants, QStringList{"home"});
    M::setBuiltInConstant(config, BuiltInConstantKey::time, true);
    EXPECT_EQ(config.config().aiProcessing.enabledBuiltInConstants, (QStringList{"home", "time"}));

    const QString first = M::addConstant(config);
    const QString second = M::addConstant(config);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toUpper());
    M::setConstantKey(config, second, " Name ");
    M::setConstantValue(config, second, "Ada");
    M::removeConstant(config, first);
    const auto constants = config.config().aiProcessing.userConstants;
    ASSERT_EQ(constants.size(), 1);
    EXPECT_EQ(constants[0].key, " Name ");
    EXPECT_EQ(constants[0].value, "Ada");
}

TEST(CustomActionEditor, NewActionSaveRules) {
    CustomActionEditorModel m(std::nullopt, {}, {});
    EXPECT_EQ(m.title(), "Add Custom Action");
    EXPECT_EQ(m.saveLabel(), "Add");
    EXPECT_EQ(m.outputMode, "replaceClipboard");
    EXPECT_EQ(m.numberOfVersions, 1);
    EXPECT_TRUE(m.useAllConstants);
    EXPECT_FALSE(m.isValid());
    m.name = " \t ";
    m.systemPrompt = "Fix it";
    EXPECT_FALSE(m.isValid());
    m.name = "  Fix Grammar\t";
    m.systemPrompt = "\n\n";
    EXPECT_TRUE(m.isValid()); // line breaks count as content for the test...
    CustomAIAction saved = m.build();
    EXPECT_EQ(saved.systemPrompt, ""); // ...and are trimmed away on save
    EXPECT_EQ(saved.displayName, "Fix Grammar");
    EXPECT_EQ(saved.id.size(), 36);
    EXPECT_FALSE(saved.constantIds.has_value());
    EXPECT_FALSE(saved.keyCode.has_value());
    EXPECT_FALSE(saved.modifiers.has_value());

    // A shortcut with no modifiers stores an empty set; clearing the key drops the modifiers too.
    m.keyCode = 5;
    m.modifiers = ModifierSet();
    EXPECT_EQ(m.build().modifiers, ModifierSet());
    m.modifiers = ModifierSet::command;
    m.keyCode.reset();
    EXPECT_FALSE(m.build().modifiers.has_value());

    m.useAllConstants = false;
    EXPECT_EQ(m.build().constantIds, QStringList());
}

TEST(CustomActionEditor, EditingFillsEveryFieldAndKeepsTheId) {
    CustomAIAction a = action("ai.correct", "Correct");
    a.outputMode = "explainedPreview";
    a.numberOfVersions = 3;
    a.keyCode = 3;
    a.modifiers = ModifierSet::control;
    a.constantIds = QStringList{"K1", "gone"};
    a.providerOverrideId = "p2";
    a.modelOverride = "stale-model";
    const QList<AIProviderEntry> providers{{"p1", "One", "u", {"m1", "m2"}, "m1", true}, {"p2", "Two", "u", {"only"}, "only", true}};
    CustomActionEditorModel m(a, providers, {{"K1", "Name", "Ada"}});
    EXPECT_EQ(m.title(), "Edit Action");
    EXPECT_EQ(m.saveLabel(), "Save");
    EXPECT_FALSE(m.useAllConstants);
    EXPECT_FALSE(m.showsVersions()); // hidden for explained previews, value kept
    EXPECT_TRUE(m.outputModeFooter().startsWith("The AI returns a short explanation"));
    EXPECT_FALSE(m.showsModelField()); // the override provider has one model
    m.providerOverrideId.reset();
    EXPECT_TRUE(m.showsModelField()); // "Default" offers the first provider's models
    m.setConstantSelected("K1", false);
    const CustomAIAction saved = m.build();
    EXPECT_EQ(saved.id, "ai.correct");
    EXPECT_EQ(saved.numberOfVersions, 3);
    EXPECT_EQ(saved.modelOverride, QString("stale-model"));
    EXPECT_FALSE(saved.providerOverrideId.has_value());
    EXPECT_EQ(saved.constantIds, QStringList{"gone"}); // an unknown id stays selected
    EXPECT_EQ(saved.modifiers, ModifierSet::control);

    // A built-in action offers its catalogue instructions back; nothing else is reset.
    EXPECT_TRUE(m.canResetToDefault());
    m.systemPrompt = "mine";
    m.resetToDefault();
    EXPECT_EQ(m.systemPrompt, BuiltInActions::action("ai.correct")->systemPrompt);
    EXPECT_EQ(m.name, "Correct");
    EXPECT_FALSE(CustomActionEditorModel(action("user-made"), {}, {}).canResetToDefault());
}

TEST(CustomActionEditor, StepperSubtitleAndUnknownOutputMode) {
    CustomActionEditorModel m(std::nullopt, {}, {});
    EXPECT_EQ(m.versionsSubtitle(), "The response is delivered directly.");
    m.numberOfVersions = 3;
    EXPECT_EQ(m.versionsSubtitle(), "You pick one of 3 versions from a floating panel.");
    m.outputMode = "future";
    EXPECT_EQ(m.outputModeFooter(), CustomActionEditorModel::outputModes().first().footer);
    m.name = "n";
    m.systemPrompt = "p";
    EXPECT_EQ(m.build().outputMode, "future");
}

namespace P = ModelPickerModel;

namespace {

ModelGroup group(const QString& id, AIProviderKind kind, QStringList models) { return {id, id.toUpper(), kind, std::move(models)}; }

QStringList sectionIds(const QList<P::Section>& sections) {
    QStringList out;
    for (const auto& s : sections) out.append(s.id);
    return out;
}

} // namespace

TEST(ModelPicker, BrowsingSplitsLongListsByVendor) {
    QStringList twelve, thirteen, oneVendor;
    for (int i = 0; i < 12; ++i) twelve.append(QStringLiteral("%1/m%2").arg(QStringList{"a", "b", "c"}[i % 3]).arg(i));
    for (int i = 0; i < 13; ++i) thirteen.append(QStringLiteral("%1/m%2").arg(i % 2 ? "acme" : "Zeta").arg(i));
    for (int i = 0; i < 13; ++i) oneVendor.append(QStringLiteral("acme/m%1").arg(i));
    const auto browse = [](QStringList models) { return P::sections({group("g", AIProviderKind::custom, models)}, std::nullopt, "", "g"); };

    EXPECT_EQ(sectionIds(browse(twelve)), QStringList{"all"});
    EXPECT_FALSE(browse(twelve)[0].title.has_value());
    EXPECT_EQ(sectionIds(browse(thirteen)), (QStringList{"vendor-Zeta", "vendor-acme"})); // upper case sorts first
    EXPECT_EQ(sectionIds(browse(oneVendor)), QStringList{"all"});

    QStringList mixed = oneVendor.mid(0, 12);
    mixed.append("plain-model");
    const auto sections = browse(mixed);
    ASSERT_EQ(sectionIds(sections), (QStringList{"vendor-", "vendor-acme"}));
    EXPECT_EQ(sections[0].title, QString("Other"));
    EXPECT_EQ(P::displayName(sections[1].rows[0]), "m0"); // the vendor prefix is dropped in its own section
    EXPECT_FALSE(P::secondLine(sections[1].rows[0]).has_value());
}

TEST(ModelPicker, RecommendedFirstWithTheSelection) {
    const AIProviderKind openAI = AIProviderKind::openAI;
    const QStringList curated{openAI.curatedModels()[0].id, openAI.curatedModels()[1].id};
    const ModelGroup g = group("p", openAI, {"zz-custom", curated[1], curated[0]});
    auto sections = P::sections({g}, ModelSelection{"p", "zz-custom"}, "", "p");
    ASSERT_EQ(sectionIds(sections), QStringList{"recommended"});
    EXPECT_FALSE(sections[0].title.has_value());
    EXPECT_EQ(sections[0].rows[0].model, "zz-custom");
    EXPECT_EQ(sections[0].rows[1].model, curated[0]);

    // A selection in another group changes nothing here; the rest gets "All Models" next to "Recommended".
    const ModelGroup withRest = group("p", openAI, {"other", curated[0]});
    sections = P::sections({withRest, group("q", AIProviderKind::custom, {"x"})}, ModelSelection{"q", "x"}, "", "p");
    ASSERT_EQ(sectionIds(sections), (QStringList{"recommended", "all"}));
    EXPECT_EQ(sections[0].title, QString("Recommended"));
    EXPECT_EQ(sections[1].title, QString("All Models"));
    EXPECT_FALSE(sections[0].kind.has_value());

    // A scope naming no group browses the first.
    EXPECT_EQ(P::browsedGroup({withRest}, "nope")->id, "p");
    EXPECT_EQ(P::initialScope({withRest}, std::nullopt), "p");
}

TEST(ModelPicker, SearchMatchesEveryTermAcrossGroups) {
    const QList<ModelGroup> groups{group("a", AIProviderKind::custom, {"acme/rocket-2", "acme/2-rocket", "acme/plane"}),
                                   group("b", AIProviderKind::custom, {"other"})};
    EXPECT_EQ(P::terms("Rocket  2"), (QStringList{"rocket", "2"}));
    auto sections = P::sections(groups, std::nullopt, "Rocket  2", "b");
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].id, "a");
    EXPECT_EQ(sections[0].title, QString("A"));
    EXPECT_EQ(P::rows(sections).size(), 2);
    // One group: results carry no header.
    sections = P::sections({groups[0]}, std::nullopt, "plane", "a");
    ASSERT_EQ(sections.size(), 1);
    EXPECT_FALSE(sections[0].title.has_value());
    // Blanks only are no search.
    EXPECT_EQ(sectionIds(P::sections(groups, std::nullopt, "   ", "b")), QStringList{"all"});
    EXPECT_EQ(P::emptyMessage(" xyz "), QString::fromUtf8("No models match “ xyz ”."));
    EXPECT_EQ(P::emptyMessage("  "), "No models loaded yet.");
}

TEST(ModelPicker, KeyboardHighlightStopsAtTheEnds) {
    const QList<P::Row> rows{{"g", "a", {}}, {"g", "b", {}}, {"g", "c", {}}};
    EXPECT_EQ(P::moveHighlight(std::nullopt, 1, rows), QString("g|a"));
    EXPECT_EQ(P::moveHighlight(std::nullopt, -1, rows), QString("g|c"));
    EXPECT_EQ(P::moveHighlight(QString("g|c"), 1, rows), QString("g|c"));
    EXPECT_EQ(P::moveHighlight(QString("g|a"), -1, rows), QString("g|a"));
    EXPECT_EQ(P::moveHighlight(QString("g|a"), 1, rows), QString("g|b"));
    EXPECT_EQ(P::moveHighlight(QString("gone|x"), 1, rows), QString("g|a"));
    EXPECT_EQ(P::submitted(QString("g|b"), rows)->model, "b");
    EXPECT_EQ(P::submitted(std::nullopt, rows)->model, "a");
    EXPECT_FALSE(P::submitted(std::nullopt, {}).has_value());
}
