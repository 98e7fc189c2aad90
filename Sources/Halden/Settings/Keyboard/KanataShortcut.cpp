/*
 * Turns the shortcut builder's state into kanata action text and back, and supplies the menu
 * entries and the preview text that go with it. load() reads text into a key and four flags, and
 * action() writes them out again. The round trip is not exact: the key is lower-cased and a
 * right-hand modifier comes back as its left-hand twin, so "(multi rctl C)" returns as "(multi
 * lctl c)".
 */
#include "Halden/Settings/Keyboard/KanataShortcut.h"

#include "Halden/Settings/Keyboard/KeyboardDraft.h"

#include <QRegularExpression>

QString KanataShortcut::action() const {
    const QString key = outputKey.trimmed().toLower();
    if (key.isEmpty()) return {};
    QStringList names;
    if (useControl) names.append(QStringLiteral("lctl"));
    if (useOption) names.append(QStringLiteral("lalt"));
    if (useShift) names.append(QStringLiteral("lsft"));
    if (useCommand) names.append(QStringLiteral("lmet"));
    if (names.isEmpty()) return key;
    return QStringLiteral("(multi %1 %2)").arg(names.join(QLatin1Char(' ')), key);
}

KanataShortcut KanataShortcut::load(const QString& action, const QString& sourceKey) {
    static const QStringList modifiers{"lctl", "rctl", "lalt", "ralt", "lsft", "rsft", "lmet", "rmet"};
    KanataShortcut shortcut{sourceKey};
    const QString t = action.trimmed();
    QStringList held;
    if (t.startsWith(QLatin1String("(multi ")) && t.endsWith(QLatin1Char(')'))) {
        // Cuts off the 7 characters of "(multi " and the closing bracket: "(multi lctl c)" has 14
        // characters, so mid(7, 6) leaves "lctl c".
        const QStringList pieces = t.mid(7, t.size() - 8).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The last piece is the key and the ones before it must be modifiers. The size test comes
        // first so that end() - 1 exists. "(multi a b)" fails because "a" is no modifier, which
        // leaves the source key and no held modifiers.
        const bool readable = pieces.size() >= 2 && std::all_of(pieces.begin(), pieces.end() - 1,
                                                                [](const QString& p) { return modifiers.contains(p); });
        if (readable) {
            shortcut.outputKey = pieces.last();
            held = pieces.mid(0, pieces.size() - 1);
        }
    } else if (!t.isEmpty() && !t.startsWith(QLatin1Char('@')) && !t.startsWith(QLatin1Char('(')) && t != QLatin1String("_")) {
        shortcut.outputKey = t;
    }
    auto has = [&](const char* l, const char* r) { return held.contains(QLatin1String(l)) || held.contains(QLatin1String(r)); };
    shortcut.useControl = has("lctl", "rctl");
    shortcut.useOption = has("lalt", "ralt");
    shortcut.useShift = has("lsft", "rsft");
    shortcut.useCommand = has("lmet", "rmet");
    return shortcut;
}

QList<KanataOtherAction> kanataOtherActions(const QString& sourceKey, const KanataLayout& layout) {
    QList<KanataOtherAction> items{
        {QStringLiteral("Type ") + sourceKey.toUpper(), sourceKey, {}},
        {QStringLiteral("Copy \u00B7 Ctrl+C"), QStringLiteral("(multi lctl c)"), {}},
        {QStringLiteral("Paste \u00B7 Ctrl+V"), QStringLiteral("(multi lctl v)"), {}},
        {QStringLiteral("Cut \u00B7 Ctrl+X"), QStringLiteral("(multi lctl x)"), {}},
        {QStringLiteral("Undo \u00B7 Ctrl+Z"), QStringLiteral("(multi lctl z)"), {}},
    };
    // KanataOtherActionRows seeds its submenus with these same two titles. If one is changed here
    // alone, the old title still appears there as a disabled, empty submenu.
    const QString switchMenu = QStringLiteral("Switch to a layer");
    for (const QString& name : layout.layerNames())
        items.append({keyboardLayerTitle(name), QStringLiteral("(layer-switch %1)").arg(name), switchMenu});
    const QString aliasMenu = QStringLiteral("Use an existing behavior");
    for (const QString& alias : layout.aliases())
        items.append({layout.readableAction(alias) + QStringLiteral(" \u00B7 ") + alias, alias, aliasMenu});
    return items;
}

QString kanataActionPreview(const QString& action, const KanataLayout& layout) {
    return action.isEmpty() ? QStringLiteral("Choose a key") : layout.readableAction(action);
}
