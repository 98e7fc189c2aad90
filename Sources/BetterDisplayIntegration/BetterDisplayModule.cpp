/*
 * Turns the configured display profiles into palette items and carries out the actions behind them
 * through a display client. The items come from the held section, filtered by what the client can
 * change; a chosen one returns as an id with the module prefix, which handleShortcut sorts into a
 * profile, a pause, a resume or a toggle. Client results arrive in callbacks that end in a
 * heads-up message. Scheduled changes take another route: the scheduler calls the function it got
 * in the constructor, which uses the same client but shows nothing here. reloadConfig feeds and
 * starts that scheduler, and deactivate stops it.
 */
#include "BetterDisplayIntegration/BetterDisplayModule.h"

#include "BetterDisplayIntegration/ApplyReport.h"
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "BetterDisplayIntegration/DisplayNumbers.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformError.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// handleShortcut recognizes actions by these prefixes, so the ids built in commandPaletteItems
// have to keep the same form. The tray writes out the apply prefix itself and must change along
// with it.
const QString applyPrefix = QStringLiteral("betterDisplay.apply.");
const QString pausePrefix = QStringLiteral("betterDisplay.pause.");

struct PauseChoice {
    int minutes;
    const char* label;
};
// Zero is the open-ended choice: it becomes the action "pause.0", and pauseFromAction treats a
// number below 1 as a pause without an end.
constexpr PauseChoice pauseChoices[] = {{30, "30 min"}, {60, "1 hour"}, {120, "2 hours"}, {0, "Until resumed"}};

// The item's id is the module id, a dot and the action id: "pause.30" becomes
// "betterDisplay.pause.30", the form handleShortcut matches.
CommandItem item(const QString& actionId, const QString& title, const QString& subtitle, const QString& icon) {
    CommandItem i;
    i.id = BetterDisplayModule::moduleId + QLatin1Char('.') + actionId;
    i.title = title;
    i.subtitle = subtitle;
    i.iconSystemName = icon;
    i.category = CommandItem::Category::system;
    i.moduleId = BetterDisplayModule::moduleId;
    i.actionId = actionId;
    return i;
}

// A decimal integer with an optional sign and nothing else; none for anything else or beyond 64 bits.
std::optional<qint64> wholeNumber(const QString& text) {
    qsizetype at = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) at = 1;
    // An empty text or a lone sign has no digits, and the loop below would find nothing to object
    // to.
    if (at == text.size()) return std::nullopt;
    // toLongLong by itself tolerates surrounding whitespace, so each character is checked first.
    for (qsizetype i = at; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Only digits are left at this point, so a failed conversion means the number does not fit in
    // 64 bits.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// The scheduler's functions use m_client and m_now, which are declared before m_scheduler and so
// are set by the time it is built. Keep that order of the fields.
BetterDisplayModule::BetterDisplayModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_client(dependencies.client ? dependencies.client : &BetterDisplayClient::shared()),
      m_hud(dependencies.hud ? dependencies.hud : &HaldenHUD::shared()),
      m_now(std::move(dependencies.now)),
      m_scheduler(
          [client = m_client](const DisplayProfile& profile, const std::optional<QString>& display,
                              std::function<void(bool)> finished) {
              client->applyProfile(profile, display, [finished](BetterDisplayClient::ApplyOutcome outcome) {
                  // Only a complete outcome counts as done; after any other the scheduler tries
                  // the entry again at a later check.
                  finished(outcome.complete());
              });
          },
          [this] { return now(); }) {
    setEnabled(true);
    // What display control can change decides the items; the pane's checks find it too.
    connect(m_client, &BetterDisplayClient::detected, this, [this] {
        // The callback stays empty until someone sets it, and calling an empty std::function
        // throws.
        if (onItemsChanged) onItemsChanged();
    });
}

QDateTime BetterDisplayModule::now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }

void BetterDisplayModule::reloadConfig() {
    // The flag stays true after the first reload, so later ones do not search again until
    // deactivate clears it.
    if (!std::exchange(m_lookedForDisplays, true)) m_client->redetect({});
    const BetterDisplayConfig& config = m_config;
    // The lists go in before start(), which runs a check at once and would otherwise work from the
    // old ones.
    m_scheduler.profiles = config.profiles;
    m_scheduler.schedules = config.schedules;
    // Entry ids may be the same while the profile behind them has changed; forgetting the last one
    // applied makes the current entry apply again.
    m_scheduler.resetLastApplied();
    // A pause in force survives this, since neither start() nor stop() touches it.
    if (config.schedulingEnabled && !config.schedules.isEmpty()) m_scheduler.start();
    else m_scheduler.stop();
}

void BetterDisplayModule::deactivate() {
    m_scheduler.stop();
    // rest() runs only if a reload has looked for displays since the last deactivation, so a
    // repeated call does no more than stop the scheduler again.
    if (std::exchange(m_lookedForDisplays, false)) m_client->rest();
}

void BetterDisplayModule::pauseAutomations(int minutes) {
    // The minutes are widened before the multiplication; in a 32-bit int, more than 35791394
    // minutes would overflow as seconds.
    if (minutes < 1) m_scheduler.pauseIndefinitely();
    else m_scheduler.pause(qint64(minutes) * 60);
}

bool BetterDisplayModule::canChangeAny(const DisplayProfile& p, const std::optional<DisplayUtility::Reach>& reach) {
    if (!reach) return true; // not known yet: offered until it is
    // Asks with the very commands the profile would send. The second argument loses its first
    // character and everything from "=" on, so "-name=1" is looked up as "name". One hit is
    // enough; a profile that yields no commands is not offered once the reach is known.
    for (const QStringList& command : BetterDisplayClient::profileCommands(p, std::nullopt))
        if (reach->canChange(command.value(1).mid(1).section(QLatin1Char('='), 0, 0))) return true;
    return false;
}

QList<CommandItem> BetterDisplayModule::commandPaletteItems() {
    if (!m_client->detectBinary()) return {};
    const std::optional<DisplayUtility::Reach> reach = m_client->reach();
    // A reach that is known but empty hides everything, the pause items included, while an unknown
    // reach lets the items through.
    if (reach && reach->isEmpty()) return {};
    const BetterDisplayConfig& config = m_config;
    QList<CommandItem> items;
    for (const DisplayProfile& profile : config.profiles)
        if (canChangeAny(profile, reach))
            items << item(QStringLiteral("apply.") + profile.id, profile.name + QStringLiteral(" Profile"),
                          profileSummary(profile), profile.iconName);
    if (config.schedulingEnabled) {
        const auto until = m_scheduler.pausedUntil();
        // A pause whose end has passed counts as over even if the scheduler has not cleared it
        // yet, so the pause choices return without waiting for its next check.
        if (until && *until > now()) {
            items << item(QStringLiteral("resumeAutomations"), QStringLiteral("Resume Automations"),
                          pauseSubtitle(until, now()), QStringLiteral("play.circle"));
        } else {
            for (const PauseChoice& choice : pauseChoices)
                items << item(QStringLiteral("pause.") + QString::number(choice.minutes),
                              QStringLiteral("Pause Automations — ") + QLatin1String(choice.label),
                              QStringLiteral("Temporarily stop scheduled profile switching"), QStringLiteral("pause.circle"));
        }
    }
    // The desktop's own Night Light and Dark Mode are the system settings' toggles; these flip the display tool's.
    if (m_client->detectedTransport() == DisplayUtility::Transport::outsideTool) {
        items << item(QStringLiteral("toggleNightShift"), QStringLiteral("Toggle Night Light"),
                      QStringLiteral("Toggle Night Light on/off"), QStringLiteral("moon.circle"));
        items << item(QStringLiteral("toggleDarkMode"), QStringLiteral("Toggle Dark Mode"),
                      QStringLiteral("Toggle system dark mode"), QStringLiteral("circle.lefthalf.filled"));
    }
    return items;
}

// The two prefixed forms carry a value after the prefix; the others must match in full. An id that
// matches nothing is ignored without a message.
void BetterDisplayModule::handleShortcut(const QString& id) {
    if (id.startsWith(applyPrefix)) return applyProfile(id.mid(applyPrefix.size()));
    if (id.startsWith(pausePrefix)) return pauseFromAction(id.mid(pausePrefix.size()));
    if (id == QLatin1String("betterDisplay.resumeAutomations")) {
        m_scheduler.resume();
        return m_hud->showSuccess(QStringLiteral("Automations resumed"));
    }
    if (id == QLatin1String("betterDisplay.toggleNightShift"))
        return toggle(QStringLiteral("nightShift"), QStringLiteral("Night Light"));
    if (id == QLatin1String("betterDisplay.toggleDarkMode"))
        return toggle(QStringLiteral("darkMode"), QStringLiteral("Dark Mode"));
}

void BetterDisplayModule::applyProfile(const QString& profileId) {
    const QList<DisplayProfile> profiles = m_config.profiles;
    const auto found = std::find_if(profiles.cbegin(), profiles.cend(), [&](const DisplayProfile& p) { return p.id == profileId; });
    // An id that is not in the current section, such as one from an item listed before a change,
    // does nothing.
    if (found == profiles.cend()) return;
    const QString name = found->name;
    // The outcome may arrive after this method has returned, so the callback keeps its own copy of
    // the name and the display's pointer, and does not use the module.
    m_client->applyProfile(*found, std::nullopt, [hud = m_hud, name](BetterDisplayClient::ApplyOutcome outcome) {
        const ApplyReport::Message message = ApplyReport::of(name, outcome, name + QStringLiteral(" applied"));
        if (message.success) hud->showSuccess(message.text);
        else hud->showError(message.text);
    });
}

void BetterDisplayModule::pauseFromAction(const QString& rest) {
    const std::optional<qint64> minutes = wholeNumber(rest);
    // Text that is no whole number, or one beyond 64 bits, pauses until resumed just as "0" does.
    if (!minutes || *minutes < 1) {
        m_scheduler.pauseIndefinitely();
        return m_hud->showSuccess(QStringLiteral("Automations paused"));
    }
    // The largest number of minutes that still fits in 64 bits as seconds. The scheduler turns an
    // end beyond its own limit into a pause until resumed.
    constexpr qint64 most = std::numeric_limits<qint64>::max() / 60;
    m_scheduler.pause(std::min(*minutes, most) * 60);
    m_hud->showSuccess(pauseMessage(int(std::min<qint64>(*minutes, std::numeric_limits<int>::max()))));
}

// Reads the setting, then sets the opposite; a read without a clear on or off changes nothing.
void BetterDisplayModule::toggle(const QString& key, const QString& name) {
    if (!m_client->isAvailable()) return m_hud->showError(notAvailableMessage());
    // The client may be gone by the time the answer comes; the guarded pointer is then null and
    // the callback stops before the set.
    QPointer<BetterDisplayClient> client = m_client;
    m_client->getValue(key, std::nullopt, [hud = m_hud, client, key, name](std::optional<QString> answer) {
        const std::optional<bool> on = BetterDisplayClient::flag(answer);
        if (!on) return hud->showError(QStringLiteral("Couldn't read ") + name);
        if (!client) return;
        const bool next = !*on;
        const QString state = next ? QStringLiteral(" on") : QStringLiteral(" off");
        // Any answer to the set counts as success, whatever its text. The message names the
        // requested state, which is not read back.
        auto report = [hud, name, state](std::optional<QString> set) {
            if (set) hud->showSuccess(name + state);
            else hud->showError(QStringLiteral("Couldn't turn ") + name + state);
        };
        if (key == QLatin1String("nightShift")) client->setNightShift(next, report);
        else client->setDarkMode(next, report);
    });
}

// Settings the profile leaves unset are skipped, and a profile without any of these four gets a
// general text. Brightness is held as a fraction: 0.6 reads "Brightness 60%".
QString BetterDisplayModule::profileSummary(const DisplayProfile& p) {
    QStringList parts;
    if (p.brightness) parts << QStringLiteral("Brightness %1%").arg(DisplayNumbers::truncated(*p.brightness * 100));
    if (p.temperature) parts << QStringLiteral("Temp %1K").arg(DisplayNumbers::truncated(*p.temperature));
    if (p.nightShift) parts << (*p.nightShift ? QStringLiteral("Night Light on") : QStringLiteral("Night Light off"));
    if (p.darkMode) parts << (*p.darkMode ? QStringLiteral("Dark") : QStringLiteral("Light"));
    return parts.isEmpty() ? QStringLiteral("Display profile") : parts.join(QStringLiteral(" · "));
}

QString BetterDisplayModule::pauseSubtitle(const std::optional<QDateTime>& until, const QDateTime& now) {
    if (!until) return QStringLiteral("Automations are paused");
    // Tested before the distance is worked out, or the far-off end that stands for "until resumed"
    // would be shown as a huge number of hours.
    if (*until == DisplayScheduler::distantFuture()) return QStringLiteral("Paused until resumed");
    const double r = now.msecsTo(*until) / 1000.0;
    // Both limits are exclusive: 5400 s left reads "Paused for 1h 30min", exactly 3600 s reads
    // "Paused for 60 min", and 60 s or less reads "Resuming soon".
    if (r > 3600) {
        const qint64 seconds = qint64(r);
        return QStringLiteral("Paused for %1h %2min").arg(seconds / 3600).arg(seconds % 3600 / 60);
    }
    if (r > 60) return QStringLiteral("Paused for %1 min").arg(qint64(r / 60));
    return QStringLiteral("Resuming soon");
}

// pauseFromAction passes 1 or more here; a pause without an end has its own message there.
QString BetterDisplayModule::pauseMessage(int minutes) {
    if (minutes < 60) return QStringLiteral("Paused for %1min").arg(minutes);
    return QStringLiteral("Paused for %1h").arg(minutes / 60);
}

QString BetterDisplayModule::notAvailableMessage() {
    return PlatformError::notAvailable(QStringLiteral("Display control")).description();
}
