/*
 * Works on the stored list of launcher bindings without any widget. A caller keeps a BindingRef
 * instead of a pointer and resolves it against the list it holds at that moment, so a list that
 * changed in between gives null, not another entry.
 */
#include "Halden/Settings/Apps/ApplicationsPaneModel.h"

#include "Halden/Settings/Apps/LetterKeyChoice.h"

#include <QUuid>

namespace ApplicationsPaneModel {

// Positions index the full stored list, not the filtered one: with a website binding in the middle
// of three, the result is 0 and 2.
QList<qsizetype> listedPositions(const QList<AppLauncherBinding>& bindings) {
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < bindings.size(); ++i)
        if (!bindings[i].websiteURL) positions << i;
    return positions;
}

const AppLauncherBinding* resolve(const QList<AppLauncherBinding>& bindings, const BindingRef& ref) {
    if (ref.position < 0 || ref.position >= bindings.size() || bindings[ref.position].id != ref.id) return nullptr;
    return &bindings[ref.position];
}

// std::as_const selects the const overload; without it this function would call itself without
// end.
AppLauncherBinding* resolve(QList<AppLauncherBinding>& bindings, const BindingRef& ref) {
    return const_cast<AppLauncherBinding*>(resolve(std::as_const(bindings), ref));
}

AppLauncherBinding newBinding(const QList<AppLauncherBinding>& bindings, const QString& name, const QString& bundleId) {
    return AppLauncherBinding::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                    LetterKeyChoice::firstFreeKey(bindings, name),
                                    ModifierSet::control | ModifierSet::option | ModifierSet::command, bundleId, name);
}

bool removeId(QList<AppLauncherBinding>& bindings, const QString& id) {
    return bindings.removeIf([&](const AppLauncherBinding& b) { return b.id == id; }) > 0;
}

// " gh" plus a tab leaves start at 1 and end at 3, which stores "gh".
std::optional<QString> storedAlias(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    if (start == end) return std::nullopt;
    return text.mid(start, end - start);
}

} // namespace ApplicationsPaneModel
