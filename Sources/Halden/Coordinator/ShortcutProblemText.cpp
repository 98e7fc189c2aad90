#include "Halden/Coordinator/ShortcutProblemText.h"

#include "HaldenCore/Shortcuts/DesktopShortcuts.h"

namespace ShortcutProblemText {

QString whereToChange(const QString& bindingId) {
    if (bindingId == QLatin1String("palette.toggle") || bindingId == QLatin1String("quorlin.openSettings"))
        return QStringLiteral("Settings > General");
    return QStringLiteral("Settings > Shortcuts");
}

QString sentence(const ShortcutBinding& binding, Cause cause, const QString& currentDesktop) {
    QString holder;
    if (binding.keyCode)
        holder = DesktopShortcuts::holderText(*binding.keyCode, binding.modifiers, currentDesktop).value_or(QString());
    if (holder.isEmpty())
        holder = cause == Cause::usedByDesktop ? QStringLiteral("the desktop uses it")
                                               : QStringLiteral("another application or the window manager holds it");
    return binding.displayName + QStringLiteral(" shortcut ") + binding.shortcutHintString() + QStringLiteral(" won't work: ") +
           holder + QStringLiteral("; choose another in ") + whereToChange(binding.id) + QLatin1Char('.');
}

} // namespace ShortcutProblemText
