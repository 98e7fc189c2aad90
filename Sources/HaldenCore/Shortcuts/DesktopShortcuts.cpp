/*
 * Finds which desktops already use a key combination and words that as a phrase. The tables hold
 * combinations as text; on first use, add splits and parses them into key codes and modifiers and
 * keeps the entries in static lists. holders filters the main list, and holderText narrows the
 * matches to the running desktop or, failing that, says what they have in common. IceWM's entries
 * sit in a list of their own, which holderText consults for a running IceWM. runningDesktops
 * builds the colon-separated names that holderText expects.
 */
#include "HaldenCore/Shortcuts/DesktopShortcuts.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QSet>

namespace DesktopShortcuts {

namespace {

// One use and the combinations that share it. `use` is placed after "uses it for", so it has to
// read as a noun phrase there.
struct Row {
    const char* combinations; // several separated by spaces
    const char* use;
};

// GNOME 43: org.gnome.desktop.wm.keybindings as shipped, with the shell's, mutter's and the media keys' defaults.
constexpr Row gnome[] = {
    {"Alt+Space", "the window menu"},
    {"Alt+F1 Alt+F2", "the activities and run dialog"},
    {"Alt+F4", "closing windows"},
    {"Alt+F5 Alt+F7 Alt+F8 Alt+F10 Super+H Super+Up Super+Down Super+Left Super+Right", "moving and tiling windows"},
    {"Alt+F6 Shift+Alt+F6 Alt+Esc Shift+Alt+Esc Ctrl+Alt+Esc Ctrl+Alt+Shift+Esc", "cycling windows"},
    {"Alt+Tab Shift+Alt+Tab Super+Tab Shift+Super+Tab Alt+` Shift+Alt+` Super+` Shift+Super+` Ctrl+Alt+Tab "
     "Ctrl+Alt+Shift+Tab",
     "switching windows"},
    {"Super+Shift+Left Super+Shift+Right Super+Shift+Up Super+Shift+Down", "moving windows between monitors"},
    {"Super+Home Super+End Super+Page Up Super+Page Down Super+Alt+Left Super+Alt+Right Ctrl+Alt+Left Ctrl+Alt+Right "
     "Ctrl+Alt+Up Ctrl+Alt+Down",
     "switching workspaces"},
    {"Super+Shift+Home Super+Shift+End Super+Shift+Page Up Super+Shift+Page Down Super+Shift+Alt+Left "
     "Super+Shift+Alt+Right Ctrl+Alt+Shift+Left Ctrl+Alt+Shift+Right Ctrl+Alt+Shift+Up Ctrl+Alt+Shift+Down",
     "moving windows between workspaces"},
    {"Super+Space Shift+Super+Space", "switching the input source"},
    {"Super+A Super+S Super+V Super+M Super+N Super+F10", "the shell's overview and notifications"},
    {"Super+1 Super+2 Super+3 Super+4 Super+5 Super+6 Super+7 Super+8 Super+9", "starting favourite applications"},
    {"Ctrl+Alt+Shift+R", "screen recording"},
    {"Super+P", "switching monitors"},
    {"Super+L", "locking the screen"},
    {"Ctrl+Alt+Delete", "logging out"},
    {"Ctrl+Alt+T", "opening a terminal"},
    {"Super+Alt+S Super+Alt+8 Super+Alt+= Super+Alt+-", "the screen reader and magnifier"},
};

// KDE Plasma 5.27: KRunner, the shell, KWin and the session's own defaults.
constexpr Row kde[] = {
    {"Alt+Space Alt+F2", "KRunner"},
    {"Alt+F1", "the application launcher"},
    {"Alt+Tab Alt+Shift+Tab Alt+` Alt+Shift+`", "switching windows"},
    {"Super+Tab Super+Shift+Tab", "switching activities"},
    {"Alt+F3", "the window menu"},
    {"Alt+F4", "closing windows"},
    {"Alt+F7 Alt+F8 Super+Page Up Super+Page Down Super+Up Super+Down Super+Left Super+Right", "moving and tiling windows"},
    {"Super+Shift+Left Super+Shift+Right", "moving windows between screens"},
    {"Ctrl+F1 Ctrl+F2 Ctrl+F3 Ctrl+F4 Super+Ctrl+Left Super+Ctrl+Right Super+Ctrl+Up Super+Ctrl+Down", "switching desktops"},
    {"Ctrl+F7 Ctrl+F8 Ctrl+F9 Ctrl+F12 Super+W Super+D", "the overview and peeking at the desktop"},
    {"Ctrl+Alt+Esc", "killing windows"},
    {"Ctrl+Esc", "System Monitor"},
    {"Super+L Ctrl+Alt+L", "locking the screen"},
    {"Ctrl+Alt+Delete", "logging out"},
    {"Super+E", "Dolphin"},
    {"Super+V", "the clipboard history"},
    {"Super+P", "switching displays"},
    {"Super+= Super+- Super+0", "zooming"},
};

// Xfce 4.18: the keyboard settings' and xfwm4's defaults.
constexpr Row xfce[] = {
    {"Alt+Space", "the window menu"},
    {"Alt+F1 Alt+F2 Alt+F3 Super+R", "the menu and application finder"},
    {"Alt+Tab Alt+Shift+Tab Super+Tab", "switching windows"},
    {"Alt+F4", "closing windows"},
    {"Alt+F6 Alt+F7 Alt+F8 Alt+F9 Alt+F10 Alt+F11 Alt+F12 Shift+Alt+Page Up Shift+Alt+Page Down", "arranging windows"},
    {"Ctrl+Alt+D", "showing the desktop"},
    {"Ctrl+Alt+Left Ctrl+Alt+Right Ctrl+Alt+Up Ctrl+Alt+Down Ctrl+F1 Ctrl+F2 Ctrl+F3 Ctrl+F4 Ctrl+F5 Ctrl+F6 Ctrl+F7 "
     "Ctrl+F8 Ctrl+F9 Ctrl+F10 Ctrl+F11 Ctrl+F12",
     "switching workspaces"},
    {"Ctrl+Alt+Shift+Left Ctrl+Alt+Shift+Right Ctrl+Alt+Home Ctrl+Alt+End", "moving windows between workspaces"},
    {"Ctrl+Alt+T", "opening a terminal"},
    {"Ctrl+Alt+F", "opening the file manager"},
    {"Ctrl+Alt+L", "locking the screen"},
    {"Ctrl+Alt+Delete", "logging out"},
    {"Ctrl+Alt+Esc", "killing windows"},
    {"Ctrl+Esc", "the desktop menu"},
    {"Ctrl+Shift+Esc", "the task manager"},
    {"Super+E", "the text editor"},
    {"Super+P", "display settings"},
};

// openbox: the key bindings of its default rc.xml.
constexpr Row openbox[] = {
    {"Alt+Space", "the window menu"},
    {"Ctrl+Alt+Left Ctrl+Alt+Right Ctrl+Alt+Up Ctrl+Alt+Down Super+F1 Super+F2 Super+F3 Super+F4", "switching desktops"},
    {"Shift+Alt+Left Shift+Alt+Right Shift+Alt+Up Shift+Alt+Down", "sending windows to another desktop"},
    {"Super+Shift+Left Super+Shift+Right Super+Shift+Up Super+Shift+Down", "moving windows to the screen's edge"},
    {"Super+D", "showing the desktop"},
    {"Alt+F4", "closing windows"},
    {"Alt+Esc", "lowering windows"},
    {"Alt+Tab Alt+Shift+Tab Ctrl+Alt+Tab", "switching windows"},
    {"Super+E", "the file manager"},
};

// IceWM 3.3: its preferences' and keys file's defaults (keypad keys left out). The defaults do not avoid these
// (Ctrl+Alt+Space is its address bar, Ctrl+Alt+Shift+1…9 send windows to workspaces): they name IceWM only while it runs.
constexpr Row icewm[] = {
    {"Ctrl+Alt+Space", "the taskbar's address bar"},
    {"Ctrl+Esc", "the start menu"},
    {"Alt+Space Shift+Esc", "the window menu"},
    {"Ctrl+Alt+Esc", "the window list"},
    {"Ctrl+Alt+Delete", "logging out"},
    {"Ctrl+Alt+D", "showing the desktop"},
    {"Ctrl+Alt+H", "hiding the taskbar"},
    {"Alt+F4", "closing windows"},
    {"Alt+Tab Alt+Shift+Tab Alt+` Alt+Esc Alt+Shift+Esc Alt+F6 Alt+Shift+F6", "switching windows"},
    {"Alt+F1 Alt+F2 Alt+F3 Alt+F5 Alt+F7 Alt+F8 Alt+F9 Alt+F10 Alt+F11 Alt+F12 Alt+Shift+F10 Alt+Shift+F12",
     "moving and sizing windows"},
    {"Alt+Shift+F2 Alt+Shift+F3 Alt+Shift+F4 Alt+Shift+F5 Alt+Shift+F7 Alt+Shift+F8 Alt+Shift+F9 Alt+Shift+F11",
     "arranging windows"},
    {"Ctrl+Alt+1 Ctrl+Alt+2 Ctrl+Alt+3 Ctrl+Alt+4 Ctrl+Alt+5 Ctrl+Alt+6 Ctrl+Alt+7 Ctrl+Alt+8 Ctrl+Alt+9 Ctrl+Alt+0 "
     "Ctrl+Alt+- Ctrl+Alt+= Ctrl+Alt+Left Ctrl+Alt+Right Ctrl+Alt+Down",
     "switching workspaces"},
    {"Ctrl+Alt+Shift+1 Ctrl+Alt+Shift+2 Ctrl+Alt+Shift+3 Ctrl+Alt+Shift+4 Ctrl+Alt+Shift+5 Ctrl+Alt+Shift+6 "
     "Ctrl+Alt+Shift+7 Ctrl+Alt+Shift+8 Ctrl+Alt+Shift+9 Ctrl+Alt+Shift+0 Ctrl+Alt+Shift+- Ctrl+Alt+Shift+= "
     "Ctrl+Alt+Shift+Left Ctrl+Alt+Shift+Right Ctrl+Alt+Shift+Down",
     "moving windows to another workspace"},
    {"Ctrl+Alt+T", "opening a terminal"},
    {"Ctrl+Alt+B Ctrl+Alt+S", "opening the browser"},
    {"Super+P", "switching monitors"},
};

constexpr Row inputMethods[] = {
    {"Ctrl+Space Super+Space", "switching the input method"},
};

// The use texts of Ctrl+Alt+T, Alt+Tab and Alt+F4 equal those in the desktop tables letter for
// letter, so holderText can still name one shared use for them. Changing the text in one table
// alone would lose that.
constexpr Row everyApplication[] = {
    {"Ctrl+A Ctrl+C Ctrl+V Ctrl+X Ctrl+Z Ctrl+F Ctrl+S Ctrl+W Ctrl+Q Ctrl+T Ctrl+N", "editing"},
    {"Ctrl+Alt+T", "opening a terminal"},
    {"Alt+Tab", "switching windows"},
    {"Alt+F4", "closing windows"},
};

// The key names with a space in them ("Page Up") are read as one.
QStringList combinationsOf(const char* text) {
    QStringList out;
    for (const QString& part : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "Super+Page Up" splits into "Super+Page" and "Up", and the lone "Up" is joined back on.
        // "Super+Up" is a single part that does not equal "Up", so it stays a combination of its
        // own.
        if (!out.isEmpty() && (part == QLatin1String("Up") || part == QLatin1String("Down")) &&
            out.last().endsWith(QLatin1String("Page")))
            out.last() += QLatin1Char(' ') + part;
        else
            out << part;
    }
    return out;
}

// An unreadable combination ends the program through qFatal when its list is first built, so a
// typing mistake in a table shows at the first lookup and not as a silently missing entry.
template <std::size_t N> void add(QList<Entry>& out, const char* holder, const Row (&rows)[N]) {
    for (const Row& row : rows)
        for (const QString& text : combinationsOf(row.combinations))
            if (const auto parsed = parse(text))
                out.append({QString::fromLatin1(holder), parsed->first, parsed->second, QString::fromLatin1(row.use)});
            else
                qFatal("DesktopShortcuts: unreadable combination %s", qPrintable(text));
}

// Both modifier sets go through abstractTypes() first, so they match when those results are equal.
bool sameCombination(const Entry& e, quint16 keyCode, ModifierSet modifiers) {
    return e.keyCode == keyCode && e.modifiers.abstractTypes() == modifiers.abstractTypes();
}

// XDG_CURRENT_DESKTOP names ("ubuntu:GNOME", "KDE", "XFCE") against the table's holders.
bool isRunning(const QString& holder, const QString& currentDesktop) {
    // Whole names are compared, without regard to case: "ubuntu:GNOME" becomes ubuntu and gnome.
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Only the holder's first word counts, so "KDE Plasma" is looked up as kde. Renaming a holder
    // therefore changes which desktop it matches.
    const QString first = holder.section(QLatin1Char(' '), 0, 0).toLower();
    return names.contains(first);
}

// The entries named only while their holder runs.
const QList<Entry>& whileRunning() {
    // Kept out of all(), so holders does not return these: holderText gives none for
    // Ctrl+Alt+Space unless IceWM runs.
    static const QList<Entry> entries = [] {
        QList<Entry> out;
        add(out, "IceWM", icewm);
        return out;
    }();
    return entries;
}

} // namespace

const QList<Entry>& all() {
    // Built once, on the first call. The order of the add calls is the order in which holders
    // returns its matches, and so decides which one holderText sees first.
    static const QList<Entry> entries = [] {
        QList<Entry> out;
        add(out, "GNOME", gnome);
        add(out, "KDE Plasma", kde);
        add(out, "Xfce", xfce);
        add(out, "openbox", openbox);
        add(out, "input methods", inputMethods);
        add(out, "every application", everyApplication);
        return out;
    }();
    return entries;
}

std::optional<std::pair<quint16, ModifierSet>> parse(const QString& combination) {
    // The words are matched exactly, so "ctrl" is refused. Their order does not matter:
    // "Shift+Alt+Tab" and "Alt+Shift+Tab" give the same set.
    static const QHash<QString, ModifierSet> modifierWords{{QStringLiteral("Ctrl"), ModifierSet::control},
                                                           {QStringLiteral("Alt"), ModifierSet::option},
                                                           {QStringLiteral("Shift"), ModifierSet::shift},
                                                           {QStringLiteral("Super"), ModifierSet::command}};
    const QStringList parts = ShortcutText::split(combination);
    if (parts.isEmpty()) return std::nullopt;
    ModifierSet modifiers;
    // Stops before the last part, which is the key: "Ctrl+Alt+T" gives two modifiers here and
    // leaves T for the search below.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto word = modifierWords.constFind(parts[i]);
        if (word == modifierWords.constEnd()) return std::nullopt;
        modifiers.insert(*word);
    }
    // Searches the key names backwards, from name to code; the lowest code with that name wins,
    // and a name that none of the 128 codes has makes the whole combination unreadable.
    for (quint16 code = 0; code < 128; ++code)
        if (KeyCode::name(code) == parts.last()) return std::pair{code, modifiers};
    return std::nullopt;
}

// One combination may have several holders: Super+E gives KDE Plasma, Xfce and openbox, in that
// order.
QList<Entry> holders(quint16 keyCode, ModifierSet modifiers) {
    QList<Entry> out;
    for (const Entry& e : all())
        if (sameCombination(e, keyCode, modifiers)) out.append(e);
    return out;
}

// Goes from the precise to the vague: the running desktop's own use, then the only holder, then a
// use all holders share, and last just that the desktop uses it. None means that neither the main
// list nor a running IceWM has the combination.
std::optional<QString> holderText(quint16 keyCode, ModifierSet modifiers, const QString& currentDesktop) {
    const QList<Entry> found = holders(keyCode, modifiers);
    const auto sentence = [](const Entry& e) {
        // This holder and the next are groups and not desktops, so they need a plural verb.
        if (e.holder == QLatin1String("every application")) return QStringLiteral("applications use it for ") + e.use;
        if (e.holder == QLatin1String("input methods")) return QStringLiteral("input methods use it for ") + e.use;
        return e.holder + QStringLiteral(" uses it for ") + e.use;
    };
    // The combination is compared again for the sake of whileRunning(), which is not filtered yet;
    // `found` already is. With "KDE" running, Super+E gives "KDE Plasma uses it for Dolphin".
    for (const QList<Entry>& entries : {found, whileRunning()})
        for (const Entry& e : entries)
            if (sameCombination(e, keyCode, modifiers) && isRunning(e.holder, currentDesktop)) return sentence(e);
    if (found.isEmpty()) return std::nullopt;
    QSet<QString> holderNames, uses;
    for (const Entry& e : found) {
        holderNames.insert(e.holder);
        uses.insert(e.use);
    }
    // Super+A is only in GNOME's table, so GNOME is named even while another desktop runs.
    if (holderNames.size() == 1) return sentence(found.first());
    // Alt+F4 has five holders but one text, so the result is "the desktop uses it for closing
    // windows". Ctrl+Alt+Esc has two texts, cycling and killing windows, and falls through to the
    // line below.
    if (uses.size() == 1) return QStringLiteral("the desktop uses it for ") + found.first().use;
    return QStringLiteral("the desktop uses it");
}

QString runningDesktops(const QString& xdgCurrentDesktop, const std::optional<QString>& windowManagerName) {
    // Keeps only the first word, since isRunning compares whole names: "IceWM 3.3" becomes
    // "IceWM". Leading spaces are skipped, and a missing or blank name gives an empty text.
    const QString windowManager = windowManagerName.value_or(QString()).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (windowManager.isEmpty()) return xdgCurrentDesktop;
    // "XFCE" with "Openbox" gives "XFCE:Openbox", so entries of both can match. Without a desktop
    // name the window manager stands alone, which lets a bare openbox or IceWM session be
    // recognised.
    return xdgCurrentDesktop.isEmpty() ? windowManager : xdgCurrentDesktop + QLatin1Char(':') + windowManager;
}

} // namespace DesktopShortcuts
