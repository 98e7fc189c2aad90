/*
 * Turns the shortcuts tool's text output into palette entries and acts on the ids those entries
 * carry. reload() runs the listing on a worker, and its callback stores the result in m_shortcuts,
 * from which commandPaletteItems() builds the entries. handleShortcut() gets the ids back and
 * either starts the shortcut on a worker or opens an editing URL. Worker lambdas hold copies of
 * what they need; the module's fields are touched in the callbacks, after a check that the module
 * still exists. m_loadGeneration ties each callback to the listing that started it.
 */
#include "CommandPalette/Tools/ShortcutsModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

// Splits at the last " (" so that a name may itself contain brackets. For "Tea (X)" the size is 7
// and open is 3, so the identifier is mid(5, 1), "X"; the 3 taken off covers the space and both
// brackets. That line is then dropped, because "X" is not a UUID.
QList<ShortcutEntry> ShortcutsCLI::parse(const QString& output) {
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\n\\r\\v\\f\\x{0085}\\x{2028}\\x{2029}]"));
    QList<ShortcutEntry> entries;
    for (const QString& raw : output.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = TextTrim::spacesAndTabs(raw).toString();
        if (!line.endsWith(QLatin1Char(')'))) continue;
        const qsizetype open = line.lastIndexOf(QStringLiteral(" ("));
        if (open < 0) continue;
        const QString identifier = line.mid(open + 2, line.size() - open - 3);
        const QString name = TextTrim::spacesAndTabs(line.left(open)).toString();
        if (QUuid::fromString(identifier).isNull() || name.isEmpty()) continue;
        entries.append({identifier, name});
    }
    return entries;
}

ShortcutsModule::ShortcutsModule() : ShortcutsModule(Dependencies{}) {}

ShortcutsModule::ShortcutsModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    // Each dependency the caller left empty gets its default here, so the other methods can call
    // them without a check.
    if (!m_deps.tool) m_deps.tool = [] { return PlatformRegistry::shared().get<AppleShortcuts>(); };
    if (!m_deps.openURL) m_deps.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_deps.showError) m_deps.showError = [](const QString& text) { HaldenHUD::shared().showError(text); };
    if (!m_deps.now) m_deps.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_deps.workspace) m_deps.workspace = [] { return PlatformRegistry::shared().get<Workspace>(); };
    setEnabled(true);
}

ShortcutsModule::~ShortcutsModule() { QObject::disconnect(m_paletteShowObserver); }

void ShortcutsModule::activate() {
    // A second activate() without a deactivate() between keeps the one observer but still asks for
    // a reload.
    if (!m_paletteShowObserver) {
        QPointer<ShortcutsModule> self(this);
        m_paletteShowObserver = NotificationCenter::shared().observe(Notifications::paletteDidShow, this, [self](const QVariantMap&) {
            if (!self || !self->isEnabled()) return;
            // The age counts from the start of the last listing: one started at 12:00:00 is
            // repeated by a palette shown at 12:00:30, but not at 12:00:29.
            if (!self->m_lastLoadStart || self->m_lastLoadStart->msecsTo(self->m_deps.now()) >= reloadAfterMs) self->reload();
        });
    }
    reload();
}

void ShortcutsModule::deactivate() {
    QObject::disconnect(m_paletteShowObserver);
    m_paletteShowObserver = {};
    ++m_loadGeneration; // the running listing's result is dropped
    // The dropped callback returns before it resets this flag, so it must be cleared here;
    // otherwise reload() would return early after the next activation.
    m_isLoading = false;
    m_lastLoadStart.reset();
    m_shortcuts.clear();
    m_status = NotLoaded{};
    Q_EMIT statusChanged();
}

void ShortcutsModule::reload() {
    if (m_isLoading) return;
    // Noted at the start and whatever the outcome, so a failed listing also waits out the interval
    // before a palette show repeats it.
    m_lastLoadStart = m_deps.now();
    m_isLoading = true;
    Q_EMIT statusChanged();
    const quint64 generation = ++m_loadGeneration;
    // Fetched before the job starts; the worker's shared pointer keeps the tool alive until the
    // listing ends.
    const std::shared_ptr<AppleShortcuts> tool = m_deps.tool();
    using Listing = Result<QList<ShortcutEntry>, QString>;
    QPointer<ShortcutsModule> self(this);
    runOnWorker<Listing>(
        this,
        [tool]() -> Listing {
            if (!tool) return failure(PlatformError::notAvailable(QStringLiteral("Apple Shortcuts")).description());
            const auto output = tool->listOutput();
            if (!output) return failure(output.error().description());
            return ShortcutsCLI::parse(*output);
        },
        [self, generation](Listing listing) {
            if (!self || generation != self->m_loadGeneration) return;
            self->m_isLoading = false;
            if (!listing) {
                // The earlier m_shortcuts stay, so the palette goes on offering the last good list
                // after a failure.
                self->m_status = Failed{listing.error()};
                return Q_EMIT self->statusChanged();
            }
            self->m_status = Loaded{int(listing->size())};
            Q_EMIT self->statusChanged();
            // An unchanged list skips onItemsLoaded; the status was already updated above.
            if (*listing == self->m_shortcuts) return;
            self->m_shortcuts = *listing;
            if (self->onItemsLoaded) self->onItemsLoaded();
        });
}

void ShortcutsModule::openShortcutsApp() {
    static const QString shortcutsApp = QStringLiteral("com.apple.shortcuts");
    const std::shared_ptr<Workspace> workspace = m_deps.workspace();
    if (workspace && workspace->applicationLocation(shortcutsApp)) {
        (void)workspace->openApplication(shortcutsApp);
        return;
    }
    // A button that does nothing would leave the user guessing.
    if (m_deps.showError) m_deps.showError(PlatformError::notAvailable(QStringLiteral("Apple Shortcuts")).description());
}

QList<CommandItem> ShortcutsModule::commandPaletteItems() {
    QList<CommandItem> items;
    for (const ShortcutEntry& entry : m_shortcuts) {
        CommandItem item;
        item.id = QStringLiteral("shortcuts.") + entry.id;
        item.title = entry.name;
        item.subtitle = QStringLiteral("Shortcut · Alt+Enter edits in Shortcuts");
        item.iconBundleId = QStringLiteral("com.apple.shortcuts");
        item.category = CommandItem::Category::command;
        item.moduleId = moduleId;
        item.actionId = QStringLiteral("shortcuts.run.") + entry.id;
        item.keywords = {QStringLiteral("shortcut")};
        item.alternateActionId = QStringLiteral("shortcuts.edit.") + entry.id;
        items.append(item);
    }
    return items;
}

void ShortcutsModule::handleShortcut(const QString& id) {
    static const QString runPrefix = QStringLiteral("shortcuts.run.");
    static const QString editPrefix = QStringLiteral("shortcuts.edit.");
    // Ids with neither prefix are ignored.
    if (id.startsWith(runPrefix)) return run(id.mid(runPrefix.size()));
    if (id.startsWith(editPrefix)) {
        QUrl url;
        url.setScheme(QStringLiteral("shortcuts"));
        url.setHost(QStringLiteral("open-shortcut"));
        QUrlQuery query;
        // addQueryItem() takes text that is already percent-encoded, so an "&" in the id arrives
        // as "%26" and cannot begin a second query item.
        query.addQueryItem(QStringLiteral("id"), QString::fromLatin1(QUrl::toPercentEncoding(id.mid(editPrefix.size()))));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        if (url.isValid()) m_deps.openURL(url);
    }
}

void ShortcutsModule::run(const QString& identifier) {
    // The name is looked up before the job starts, so the worker never reads m_shortcuts; an id
    // that is no longer listed is reported as "shortcut".
    QString name = QStringLiteral("shortcut");
    for (const ShortcutEntry& entry : m_shortcuts)
        if (entry.id == identifier) name = entry.name;
    const std::shared_ptr<AppleShortcuts> tool = m_deps.tool();
    QPointer<ShortcutsModule> self(this);
    // A missing tool counts as a failed run and gives the same message; success shows nothing.
    runOnWorker<bool>(
        this, [tool, identifier] { return tool && tool->run(identifier).has_value(); },
        [self, name](bool succeeded) {
            if (self && !succeeded) self->m_deps.showError(QStringLiteral("Shortcut failed: ") + name);
        });
}
