/*
 * Turns a snapshot of dotted raw event names with second-resolution timestamps into readable
 * names, categories and chart figures. The constructor counts events per raw name and resolves
 * each distinct name once; the figures are then computed on request from those tables and the
 * event list, with nothing changed afterwards. Resolution looks at the first piece of a raw name:
 * "shortcut" and "palette" lead to their own resolvers, which consult the naming context for
 * configured names, while other names stay as they are. Totals, rankings and module usage work on
 * the per-name counts, whereas the daily buckets and the recent events walk the events themselves.
 */
#include "Halden/Settings/Analytics/UsageStatistics.h"

#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Empty pieces are dropped, so doubled or trailing dots vanish: "palette.github." splits just like
// "palette.github".
QStringList pieces(const QString& text) { return text.split(QLatin1Char('.'), Qt::SkipEmptyParts); }

// Puts the pieces from index `from` back together. Starting past the end gives an empty string,
// which is how a palette event without an action reaches resolvePaletteAction.
QString joined(const QStringList& list, qsizetype from) { return list.mid(from).join(QLatin1Char('.')); }

// Every word's first letter upper case, the rest lower case; words are runs of letters and digits.
QString capitalisedWords(const QString& text) {
    // Lowering everything first means only word starts need handling in the loop: "GOOGLE maps"
    // becomes "Google Maps".
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (wordStart) c = c.toUpper();
            wordStart = false;
        } else {
            // Any other character ends the word and is kept, so "duck-duck" becomes "Duck-Duck".
            wordStart = true;
        }
    }
    return out;
}

// Removes `prefix` when `text` starts with it.
std::optional<QString> after(const QString& text, QLatin1String prefix) {
    if (!text.startsWith(prefix)) return std::nullopt;
    // A text equal to the prefix gives an empty string that is still a value, so callers test the
    // optional and not the text.
    return text.mid(prefix.size());
}

// The locale's short time format with seconds added after the minutes (its long format may carry a zone).
QString timeWithSeconds(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // A short format that already has seconds is taken as is; inserting again would show them
    // twice.
    if (format.contains(QLatin1String("ss"))) return format;
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    // Without a two-digit minute field there is no known place for the seconds, so the long format
    // stands in.
    if (minutes < 0) return locale.timeFormat(QLocale::LongFormat);
    // Inserting right behind "mm" keeps a trailing day-period marker in place: "h:mm AP" becomes
    // "h:mm:ss AP".
    format.insert(minutes + 2, QLatin1String(":ss"));
    return format;
}

} // namespace

// Copies what naming needs out of the configuration, so the result can go to another thread
// without referring back to `config`.
UsageStatistics::Naming UsageStatistics::Naming::from(const HaldenConfig& config,
                                                      std::function<std::optional<QString>(const QString&)> installedAppName) {
    Naming naming;
    for (const AppLauncherBinding& b : config.applicationLauncher.bindings)
        naming.displayNameMap.insert(QStringLiteral("appLauncher.") + b.id, b.displayName);
    // Folder shortcuts share the key prefix of the application bindings. They are inserted second,
    // so on an equal id the folder's name replaces the binding's.
    for (const AppLauncherBinding& b : config.finder.folderShortcuts)
        naming.displayNameMap.insert(QStringLiteral("appLauncher.") + b.id, b.displayName);
    // Custom actions are keyed by their bare id, because the text left after "shortcut." or after
    // the palette module is looked up unchanged.
    for (const CustomAIAction& a : config.aiProcessing.customActions) naming.displayNameMap.insert(a.id, a.displayName);
    naming.bindings = config.applicationLauncher.bindings;
    naming.installedAppName = std::move(installedAppName);
    return naming;
}

UsageStatistics::UsageStatistics(QList<Event> events, Naming naming) : m_events(std::move(events)), m_naming(std::move(naming)) {
    // The flag lets the first event set the minimum; compared with the initial 0, no later
    // timestamp would ever be smaller.
    bool first = true;
    for (const Event& e : m_events) {
        ++m_rawCounts[e.event];
        if (first || e.ts < m_earliest) m_earliest = e.ts;
        first = false;
    }
    // Resolving per distinct name keeps the cost tied to the number of names, not of events.
    // Resolution may call installedAppName, which then runs on the thread that constructs this
    // object.
    for (auto it = m_rawCounts.cbegin(); it != m_rawCounts.cend(); ++it) {
        m_humanNames.insert(it.key(), computeHumanName(it.key(), m_naming));
        m_categories.insert(it.key(), computeModuleCategory(it.key(), m_naming));
    }
}

QString UsageStatistics::humanName(const QString& raw) const {
    // The table covers the names among the events; any other name is worked out on the spot by the
    // same function, so both ways agree.
    const auto it = m_humanNames.constFind(raw);
    return it != m_humanNames.cend() ? *it : computeHumanName(raw, m_naming);
}

QString UsageStatistics::category(const QString& raw) const {
    const auto it = m_categories.constFind(raw);
    return it != m_categories.cend() ? *it : computeModuleCategory(raw, m_naming);
}

// Cuts off the first piece and hands the rest on: "shortcut.window.leftHalf" passes
// "window.leftHalf" and reads "Window Left Half". Names of a single piece or with another first
// piece come back unchanged.
QString UsageStatistics::computeHumanName(const QString& raw, const Naming& naming) {
    const QStringList parts = pieces(raw);
    if (parts.size() < 2) return raw;
    if (parts[0] == QLatin1String("shortcut")) return resolveShortcutName(joined(parts, 1), naming);
    // The second piece is the module and the remainder the action: "palette.github.github.pull.x"
    // gives "github" and "github.pull.x".
    if (parts[0] == QLatin1String("palette")) return resolvePaletteAction(parts[1], joined(parts, 2), naming);
    return raw;
}

// Palette events are filed under their module, shortcuts by the prefix of their binding id. The
// prefixes end in a dot, so an id that merely begins with the same letters does not match.
QString UsageStatistics::computeModuleCategory(const QString& raw, const Naming& naming) {
    const QStringList parts = pieces(raw);
    const QString other = QStringLiteral("Other");
    if (parts.size() < 2) return other;
    if (parts[0] == QLatin1String("palette")) return moduleDisplayName(parts[1]);
    if (parts[0] != QLatin1String("shortcut")) return other;
    const QString id = joined(parts, 1);
    if (id.startsWith(QLatin1String("window."))) return QStringLiteral("Window Management");
    if (id.startsWith(QLatin1String("palette."))) return QStringLiteral("Command Palette");
    if (id.startsWith(QLatin1String("appLauncher."))) return QStringLiteral("App Launcher");
    if (id.startsWith(QLatin1String("clipboard."))) return QStringLiteral("Clipboard");
    if (id.startsWith(QLatin1String("finder."))) return QStringLiteral("File Manager Actions");
    // Launcher ids have returned above, so an id still found in the map is that of a custom AI
    // action. Moving this test up would file configured launcher shortcuts under AI.
    if (naming.displayNameMap.contains(id)) return QStringLiteral("AI Processing");
    return other;
}

// Tries the known prefixes first; an id without one is looked up as a custom action and, failing
// that, shown as it is.
QString UsageStatistics::resolveShortcutName(const QString& bindingId, const Naming& naming) {
    if (const auto app = after(bindingId, QLatin1String("appLauncher."))) {
        // The map is keyed with the prefix, hence the full `bindingId` here, while the lookup
        // below takes only the part behind it. With neither found, the result is "Open App".
        if (const auto it = naming.displayNameMap.constFind(bindingId); it != naming.displayNameMap.cend())
            return QStringLiteral("Open ") + *it;
        return QStringLiteral("Open ") + appNameFromBundleId(*app, naming).value_or(QStringLiteral("App"));
    }
    if (const auto action = after(bindingId, QLatin1String("window."))) return QStringLiteral("Window ") + windowActionName(*action);
    if (const auto action = after(bindingId, QLatin1String("clipboard."))) return resolveClipboardAction(*action);
    if (const auto action = after(bindingId, QLatin1String("finder."))) return resolveFinderAction(*action);
    if (bindingId == QLatin1String("palette.toggle")) return QStringLiteral("Toggle Palette");
    return naming.displayNameMap.value(bindingId, bindingId);
}

QString UsageStatistics::windowActionName(const QString& id) {
    // Built on the first call; C++ initialises a static local once even if several threads arrive
    // together.
    static const QHash<QString, QString> names = {
        {QStringLiteral("leftHalf"), QStringLiteral("Left Half")},
        {QStringLiteral("rightHalf"), QStringLiteral("Right Half")},
        {QStringLiteral("topHalf"), QStringLiteral("Top Half")},
        {QStringLiteral("bottomHalf"), QStringLiteral("Bottom Half")},
        {QStringLiteral("topLeft"), QStringLiteral("Top Left")},
        {QStringLiteral("topRight"), QStringLiteral("Top Right")},
        {QStringLiteral("bottomLeft"), QStringLiteral("Bottom Left")},
        {QStringLiteral("bottomRight"), QStringLiteral("Bottom Right")},
        {QStringLiteral("center"), QStringLiteral("Center")},
        {QStringLiteral("fullscreen"), QStringLiteral("Fullscreen")},
        {QStringLiteral("restore"), QStringLiteral("Restore")},
        {QStringLiteral("leftThird"), QStringLiteral("Left Third")},
        {QStringLiteral("centerThird"), QStringLiteral("Center Third")},
        {QStringLiteral("rightThird"), QStringLiteral("Right Third")},
        {QStringLiteral("leftTwoThirds"), QStringLiteral("Left Two-Thirds")},
        {QStringLiteral("rightTwoThirds"), QStringLiteral("Right Two-Thirds")},
        {QStringLiteral("nextScreen"), QStringLiteral("Next Screen")},
        {QStringLiteral("previousScreen"), QStringLiteral("Previous Screen")},
    };
    if (const auto it = names.constFind(id); it != names.cend()) return *it;
    // Ids missing from the table are split where a lower-case letter meets an upper-case one:
    // "topLeftSixth" becomes "top Left Sixth" and then "Top Left Sixth".
    static const QRegularExpression caseChange(QStringLiteral("([a-z])([A-Z])"));
    QString spaced = id;
    spaced.replace(caseChange, QStringLiteral("\\1 \\2"));
    QStringList words = spaced.split(QLatin1Char(' '));
    for (QString& w : words)
        if (!w.isEmpty()) w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// Slot actions keep their number, so "directPaste.3" reads "Quick Paste Slot 3". The item actions
// drop what follows the prefix, so grouping by name merges them across items.
QString UsageStatistics::resolveClipboardAction(const QString& id) {
    if (const auto slot = after(id, QLatin1String("directPaste."))) return QStringLiteral("Quick Paste Slot ") + *slot;
    if (const auto slot = after(id, QLatin1String("pasteReverse."))) return QStringLiteral("Reverse Paste Slot ") + *slot;
    if (id == QLatin1String("togglePalette")) return QStringLiteral("Open Clipboard");
    if (id.startsWith(QLatin1String("paste."))) return QStringLiteral("Clipboard Paste");
    if (id.startsWith(QLatin1String("pasteMulti."))) return QStringLiteral("Clipboard Multi-Paste");
    if (id.startsWith(QLatin1String("pin."))) return QStringLiteral("Clipboard Pin");
    if (id.startsWith(QLatin1String("delete."))) return QStringLiteral("Clipboard Delete");
    return QStringLiteral("Clipboard: ") + id;
}

QString UsageStatistics::resolveFinderAction(const QString& id) {
    // The launcher's own names, which the shortcut settings show too.
    const QString bindingId = QStringLiteral("finder.") + id;
    // The ids in this list carry the "finder." prefix that the caller removed, so it is put back
    // before comparing.
    for (const ApplicationLauncherModule::FinderAction& a : ApplicationLauncherModule::finderActions())
        if (a.id == bindingId) return a.displayName;
    return QStringLiteral("File Manager: ") + id;
}

// The first binding matching by bundle id or by own id wins, ahead of the desktop lookup.
std::optional<QString> UsageStatistics::appNameFromBundleId(const QString& id, const Naming& naming) {
    for (const AppLauncherBinding& b : naming.bindings)
        if (b.bundleId == id || b.id == id) return b.displayName;
    // Calling an empty std::function throws, so a missing lookup counts as no name found.
    if (!naming.installedAppName) return std::nullopt;
    const std::optional<QString> name = naming.installedAppName(id);
    // An empty name is treated like none, so that the caller can fall back to its generic word.
    if (!name || name->isEmpty()) return std::nullopt;
    return name;
}

QString UsageStatistics::moduleDisplayName(const QString& module) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("windowManagement"), QStringLiteral("Window Management")},
        {QStringLiteral("commandPalette"), QStringLiteral("Command Palette")},
        {QStringLiteral("clipboardManager"), QStringLiteral("Clipboard")},
        {QStringLiteral("applicationLauncher"), QStringLiteral("App Launcher")},
        {QStringLiteral("aiTextProcessing"), QStringLiteral("AI Processing")},
        {QStringLiteral("quorlin"), QStringLiteral("System")},
        {QStringLiteral("webSearch"), QStringLiteral("Web Search")},
        {QStringLiteral("github"), QStringLiteral("GitHub")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("downloadsPaste"), QStringLiteral("Downloads")},
    };
    // An unknown module is shown by its identifier instead of being lost in a common group.
    return names.value(module, module);
}

// Goes from the specific to the general: the fixed table, then modules with rules of their own,
// then the module's name followed by the raw action.
QString UsageStatistics::resolvePaletteAction(const QString& module, const QString& action, const Naming& naming) {
    if (action.isEmpty()) return moduleDisplayName(module);
    struct Row {
        const char* module;
        const char* prefix;
        const char* name;
    };
    // The closing dot keeps similar prefixes apart: "github.open." does not match
    // "github.open-local.x", so the order of rows does not matter.
    static const Row rows[] = {
        {"clipboardManager", "clipboard.paste.", "Clipboard Paste"},
        {"clipboardManager", "clipboard.pasteMulti.", "Clipboard Multi-Paste"},
        {"clipboardManager", "clipboard.pin.", "Clipboard Pin"},
        {"clipboardManager", "clipboard.delete.", "Clipboard Delete"},
        {"fileSearch", "file.open.", "Open File"},
        {"fileSearch", "file.folder.", "Open Folder"},
        {"github", "github.pull.", "Git Pull"},
        {"github", "github.push.", "Git Push"},
        {"github", "github.commit.", "Git Commit & Push"},
        {"github", "github.open.", "Open GitHub Repo"},
        {"github", "github.open-local.", "Open Local Repo"},
        {"whatsapp", "whatsapp.open.", "Open WhatsApp Chat"},
    };
    for (const Row& row : rows)
        if (module == QLatin1String(row.module) && action.startsWith(QLatin1String(row.prefix))) return QString::fromUtf8(row.name);
    if (module == QLatin1String("webSearch")) {
        if (const auto rest = after(action, QLatin1String("web.open."))) {
            const QStringList parts = pieces(*rest);
            // Only the first piece is used: "web.open.google.x" reads "Web Search (Google)", so
            // all searches with that piece share a name. The empty check keeps parts[0] from being
            // read when nothing follows the prefix.
            return QStringLiteral("Web Search (") + capitalisedWords(parts.isEmpty() ? *rest : parts[0]) + u')';
        }
    }
    if (module == QLatin1String("aiTextProcessing")) {
        // A configured name takes precedence over the generic chat and action wording.
        if (const auto it = naming.displayNameMap.constFind(action); it != naming.displayNameMap.cend()) return *it;
        return action.startsWith(QLatin1String("ai.chat.")) ? QStringLiteral("AI Chat") : QStringLiteral("AI Action");
    }
    if (module == QLatin1String("quorlin") && action == QLatin1String("settings.open")) return QStringLiteral("Open Settings");
    // The launcher's palette items carry their shortcut's identifier: they read as the shortcut does.
    if (module == ApplicationLauncherModule::moduleId &&
        (action.startsWith(QLatin1String("appLauncher.")) || action.startsWith(QLatin1String("finder."))))
        return resolveShortcutName(action, naming);
    // An action no rule covers stays recognisable: "github.fetch.x" reads "GitHub:
    // github.fetch.x".
    return moduleDisplayName(module) + QStringLiteral(": ") + action;
}

UsageStatistics::Summary UsageStatistics::summary(const QDateTime& now) const {
    Summary s;
    s.totalEvents = m_events.size();
    QSet<QString> names;
    // Counting human names lets raw names that read the same count as one action.
    for (auto it = m_rawCounts.cbegin(); it != m_rawCounts.cend(); ++it) names.insert(humanName(it.key()));
    s.uniqueActions = names.size();
    // With no events, or an earliest timestamp below 1, the days and the average stay 0; measuring
    // from the epoch would stretch the period over decades.
    if (!m_events.isEmpty() && m_earliest >= 1) {
        const qint64 days = QDateTime::fromSecsSinceEpoch(m_earliest).date().daysTo(now.date());
        // Counts the calendar days from the first event to now, at least 1: first event on the 1st
        // and now the 4th gives 3, so 30 events average 10.0.
        s.daysTracked = days >= 2 ? days : 1;
        s.dailyAverage = double(s.totalEvents) / double(s.daysTracked);
    }
    s.dailyAverageText = QString::asprintf("%.1f", s.dailyAverage);
    return s;
}

QList<UsageStatistics::DayBucket> UsageStatistics::dailyCounts(int days, const QDateTime& now) const {
    // Day starts, oldest first, and the end of today: calendar days, so a daylight-saving day keeps its length.
    const QDate today = now.date();
    // `bounds` ends up one longer than `buckets`: bucket i covers bounds[i] up to, but not
    // including, bounds[i + 1].
    QList<qint64> bounds;
    QList<DayBucket> buckets;
    for (int n = days - 1; n >= 0; --n) {
        const QDateTime start = today.addDays(-n).startOfDay();
        // Skipping a day before either append keeps the two lists in step.
        if (!start.isValid()) continue;
        bounds.append(start.toSecsSinceEpoch());
        buckets.append({QLocale().toString(start.date(), QStringLiteral("MM/dd")), 0});
    }
    // Zero or negative `days` ends here, before the end bound is added and the events are sorted
    // in.
    if (buckets.isEmpty()) return buckets;
    bounds.append(today.addDays(1).startOfDay().toSecsSinceEpoch());
    for (const Event& e : m_events) {
        // Discards events outside the window, future ones included; the index below is valid only
        // for timestamps within it.
        if (e.ts < bounds.first() || e.ts >= bounds.last()) continue;
        // Finds the first bound after the event; the bucket is the one before it. With bounds 0,
        // 100, 200 a timestamp of 100 finds index 2 and lands in bucket 1, so an event exactly at
        // midnight belongs to the new day.
        const auto next = std::upper_bound(bounds.cbegin(), bounds.cend(), e.ts);
        ++buckets[next - bounds.cbegin() - 1].count;
    }
    return buckets;
}

QList<UsageStatistics::CountedEntry> UsageStatistics::grouped(const std::function<QString(const QString&)>& key,
                                                              bool shortcutsOnly, int limit) const {
    QHash<QString, qint64> counts;
    for (auto it = m_rawCounts.cbegin(); it != m_rawCounts.cend(); ++it) {
        // The filter looks at the raw name, since the readable one no longer tells a shortcut from
        // a palette action.
        if (shortcutsOnly && !it.key().startsWith(QLatin1String("shortcut."))) continue;
        // Several raw names may map to one key; their counts add up, starting from 0.
        counts[key(it.key())] += it.value();
    }
    QList<CountedEntry> list;
    list.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(), [](const CountedEntry& a, const CountedEntry& b) {
        // Hash order is arbitrary, so ties need the name to give the same order each time. Names
        // are unique here, which makes the order complete.
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    // Cutting after the sort keeps the highest counts.
    if (limit > 0 && list.size() > limit) list.resize(limit);
    return list;
}

QList<UsageStatistics::CountedEntry> UsageStatistics::mostUsedActions() const {
    return grouped([this](const QString& raw) { return humanName(raw); }, false, actionListLimit);
}

QList<UsageStatistics::CountedEntry> UsageStatistics::mostUsedShortcuts() const {
    return grouped([this](const QString& raw) { return humanName(raw); }, true, shortcutListLimit);
}

QList<UsageStatistics::CountedEntry> UsageStatistics::usageByModule() const {
    // No limit, so the counts of all modules add up to the number of events.
    return grouped([this](const QString& raw) { return category(raw); }, false, 0);
}

QList<UsageStatistics::RecentEvent> UsageStatistics::recentEvents(int limit) const {
    QList<RecentEvent> recent;
    // Walks the list from its end and does not compare timestamps: newest first holds as long as
    // the events were passed in oldest first. A limit of 0 gives an empty list.
    for (qsizetype i = m_events.size() - 1; i >= 0 && recent.size() < limit; --i)
        recent.append({humanName(m_events[i].event), m_events[i].ts});
    return recent;
}

// Each slice starts where the previous one ended: counts 1 and 3 give -90 to 0 and 0 to 270
// degrees.
QList<UsageStatistics::DonutSlice> UsageStatistics::donutSlices(const QList<qint64>& counts) {
    qint64 sum = 0;
    for (qint64 c : counts) sum += c;
    // When all counts are 0, a divisor of 1 avoids dividing by zero; every slice then has no
    // width.
    const double divisor = sum == 0 ? 1.0 : double(sum);
    QList<DonutSlice> slices;
    double angle = -90;
    for (qint64 c : counts) {
        const double end = angle + double(c) / divisor * 360.0;
        slices.append({angle, end});
        angle = end;
    }
    return slices;
}

// Multiplying before dividing keeps the integer result useful: 2 of 3 gives 200 / 3 = 66. As
// fractions are cut, the percentages of a legend may add up to less than 100.
int UsageStatistics::legendPercent(qint64 count, qint64 total) { return int(count * 100 / std::max<qint64>(total, 1)); }

QString UsageStatistics::formatTimestamp(qint64 ts) {
    const QLocale locale;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(ts);
    // Date and time are formatted apart because only the time needs the adapted format.
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' + locale.toString(moment.time(), timeWithSeconds(locale));
}
