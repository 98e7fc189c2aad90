/*
 * Turns a parsed kanata layout into English sentences about its home row modifiers and its layers.
 * Both public functions walk the rows of a layer, classify each key's action with the helpers
 * below and join the findings with `listed`. The first layer in the layout counts as the base
 * layer. Nothing is cached apart from the constant name tables, so the text follows the layout
 * passed in.
 */
#include "Halden/Settings/Keyboard/ProLayoutText.h"

#include "Halden/Settings/Keyboard/KeyboardDraft.h"

#include <QHash>

namespace ProLayoutText {

namespace {

// Names outside the table fall into two groups: a single character is upper-cased ("a" becomes
// "A", ";" stays ";"), and a longer name is shown as it stands.
QString keyName(const QString& source) {
    static const QHash<QString, QString> names{
        {QStringLiteral("caps"), QStringLiteral("Caps Lock")}, {QStringLiteral("tab"), QStringLiteral("Tab")},
        {QStringLiteral("grv"), QStringLiteral("`")},          {QStringLiteral("spc"), QStringLiteral("Space")},
        {QStringLiteral("ret"), QStringLiteral("Enter")},      {QStringLiteral("esc"), QStringLiteral("Esc")},
        {QStringLiteral("lsft"), QStringLiteral("left Shift")}, {QStringLiteral("rsft"), QStringLiteral("right Shift")},
    };
    if (const auto it = names.constFind(source); it != names.constEnd()) return *it;
    return source.size() == 1 ? source.toUpper() : source;
}

// Left and right variants share one name, so "lctl" and "rctl" both read as Ctrl. The whole action
// must be the bare key name; a group in parentheses matches nothing.
std::optional<QString> modifierName(const QString& action) {
    static const QHash<QString, QString> names{
        {QStringLiteral("lmet"), QStringLiteral("Super")}, {QStringLiteral("rmet"), QStringLiteral("Super")},
        {QStringLiteral("lalt"), QStringLiteral("Alt")},   {QStringLiteral("ralt"), QStringLiteral("Alt")},
        {QStringLiteral("lctl"), QStringLiteral("Ctrl")},  {QStringLiteral("rctl"), QStringLiteral("Ctrl")},
        {QStringLiteral("lsft"), QStringLiteral("Shift")}, {QStringLiteral("rsft"), QStringLiteral("Shift")},
    };
    if (const auto it = names.constFind(action.trimmed()); it != names.constEnd()) return *it;
    return std::nullopt;
}

// The layer an action goes to with one of `verbs` ("(layer-toggle nav)" → "nav").
std::optional<QString> targetLayer(const QString& action, std::initializer_list<const char*> verbs) {
    const QList<KanataForm> forms = KanataLexer::parse(KanataLexer::scan(action));
    // Only a single group of exactly two parts is accepted, the verb and the layer name. A plain
    // key, a longer group or several forms in a row give no layer.
    if (forms.size() != 1 || !forms[0].group || forms[0].children.size() != 2) return std::nullopt;
    for (const char* verb : verbs)
        if (forms[0].name == QLatin1String(verb)) return forms[0].children[1].text;
    return std::nullopt;
}

// "a, b and c".
QString listed(const QStringList& items) {
    // No items give an empty string and one item gives itself, so the " and " below has text on
    // both sides.
    if (items.size() < 2) return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// Empty when the layout has no layers, because value(0) does not fail on an empty list.
QString baseLayer(const KanataLayout& layout) { return layout.layerNames().value(0); }

} // namespace

QString homeRowModifiers(const KanataLayout& layout) {
    // Runs of neighbouring keys on one row that hold a modifier.
    QStringList runs;
    for (const KanataLayout::Row& row : layout.rows(baseLayer(layout))) {
        QStringList keys, modifiers;
        // Ends the current run. A run needs at least two keys to be mentioned, so a lone key that
        // holds a modifier is left out. The lists are cleared either way, ready for the next run.
        auto close = [&] {
            if (keys.size() > 1)
                runs.append(keys.join(QLatin1Char(' ')) + QStringLiteral(" for ") + listed(modifiers));
            keys.clear();
            modifiers.clear();
        };
        for (const KanataLayout::Key& key : row.keys) {
            const auto hold = layout.tapHold(key.action);
            const auto modifier = hold ? modifierName(hold->holdAction) : std::nullopt;
            // A key without a held modifier splits the row. With modifiers on A S D F and J K L ;
            // the G and H between them produce two separate runs.
            if (!modifier) {
                close();
                continue;
            }
            keys.append(keyName(key.source));
            modifiers.append(*modifier);
        }
        // Closes a run that reaches the end of the row; without this it would be lost, as the
        // lists belong to this row alone.
        close();
    }
    // No runs means no sentence at all, so the caller receives an empty string.
    if (runs.isEmpty()) return {};
    return QStringLiteral("Hold ") + runs.join(QStringLiteral(", and ")) +
           QStringLiteral("; tap them to type. Fast typing can trigger them by accident at first.");
}

// Makes one sentence for layers held from the base layer, then one for each other layer that has
// switches. Parts with nothing to say are skipped, and the result is empty if none remain.
QString moreLayers(const KanataLayout& layout) {
    const QString base = baseLayer(layout);
    QStringList held;
    for (const KanataLayout::Row& row : layout.rows(base))
        for (const KanataLayout::Key& key : row.keys)
            if (const auto hold = layout.tapHold(key.action))
                if (const auto layer = targetLayer(hold->holdAction, {"layer-toggle", "layer-while-held"}))
                    held.append(keyName(key.source) + QStringLiteral(" for ") + keyboardLayerTitle(*layer));
    QStringList sentences;
    if (!held.isEmpty()) sentences.append(QStringLiteral("Hold ") + listed(held) + QLatin1Char('.'));
    // Layers switched on from inside another layer (not the way back to the base or to normal typing).
    for (const QString& from : layout.layerNames()) {
        if (from == base) continue;
        // The verb goes only with the first entry: "V switches to Vim" is followed by "G to
        // Gaming", which `listed` joins into one clause.
        QStringList switches;
        for (const KanataLayout::Row& row : layout.rows(from))
            for (const KanataLayout::Key& key : row.keys)
                if (const auto layer = targetLayer(layout.resolvedAction(key.action), {"layer-switch"});
                    layer && *layer != base && *layer != QLatin1String("typing-mode"))
                    switches.append(keyName(key.source) + (switches.isEmpty() ? QStringLiteral(" switches to ") : QStringLiteral(" to ")) +
                                    keyboardLayerTitle(*layer));
        if (!switches.isEmpty())
            sentences.append(QStringLiteral("In ") + keyboardLayerTitle(from) + QStringLiteral(", ") + listed(switches) + QLatin1Char('.'));
    }
    return sentences.join(QLatin1Char(' '));
}

} // namespace ProLayoutText
