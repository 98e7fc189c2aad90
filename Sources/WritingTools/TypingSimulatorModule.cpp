/*
 * Plays a text into the focused window as timed key presses, driven by a chain of single-shot
 * timers instead of a blocking loop. start() loads the text and builds the plan, countDown() and
 * waitForKeys() hold it back, and play() posts keys up to the next pause and then schedules
 * itself. A run is known by its number, which start() and finish() raise, so a timer left over
 * from an ended run does nothing. Completion and stop() both go through finish(), which also stops
 * the Escape monitor and the typer.
 */
#include "WritingTools/TypingSimulatorModule.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/KeyEventTap.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/TextTyper.h"
#include "WritingTools/EscapeKeyMonitor.h"
#include "WritingTools/TextCleanupEngine.h"
#include "WritingTools/TypingPlanGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTypingSimulator, "com.quorlin.app.TypingSimulatorModule")

namespace {

const QString typingStopped = QStringLiteral("Typing stopped");

// Serves both the registered shortcut and the hint in the palette, so the two cannot differ.
ShortcutBinding toggleBinding() {
    return {TypingSimulatorModule::toggleShortcutId, TypingSimulatorModule::moduleId, QStringLiteral("Start / Stop Typing"),
            KeyCode::t, ModifierSet::control | ModifierSet::option | ModifierSet::shift,
            ModifierMatchStrategy::sideAgnostic};
}

CommandItem paletteItem(const QString& actionId, const QString& title, const QString& subtitle, const QString& symbol,
                        bool withHint, const QString& alias) {
    CommandItem item;
    item.id = QStringLiteral("palette.") + actionId;
    item.title = title;
    item.subtitle = subtitle;
    item.iconSystemName = symbol;
    item.category = CommandItem::Category::command;
    if (withHint) item.shortcutHint = toggleBinding().shortcutHintString();
    item.moduleId = TypingSimulatorModule::moduleId;
    item.actionId = actionId;
    item.alias = alias;
    return item;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

TypingSimulatorModule::Services TypingSimulatorModule::Services::standard() {
    Services s;
    s.pasteboard = PlatformRegistry::shared().get<Pasteboard>();
    s.typer = PlatformRegistry::shared().get<TextTyper>();
    s.taps = PlatformRegistry::shared().get<KeyEventTaps>();
    s.canType = [] { return PermissionManager::shared().hasAccessibilityPermission(); };
    s.settings = [] { return ConfigManager::shared().config().typingSimulator; };
    s.cleanupRules = [] { return ConfigManager::shared().config().textCleanup; };
    s.hud = &HaldenHUD::shared();
    s.homePath = QDir::homePath();
    return s;
}

TypingSimulatorModule::TypingSimulatorModule(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    setEnabled(true);
}

TypingSimulatorModule::~TypingSimulatorModule() {
    // Only the typer is told here; finish() would also emit isRunningChanged from an object that
    // is being destroyed.
    if (m_isRunning && m_services.typer) m_services.typer->finish();
}

QList<ShortcutBinding> TypingSimulatorModule::registerShortcuts() { return {toggleBinding()}; }

QList<CommandItem> TypingSimulatorModule::commandPaletteItems() {
    QList<CommandItem> items{
        paletteItem(startClipboardActionId, QStringLiteral("Type Clipboard Text"),
                    QStringLiteral("Type the clipboard into the focused app like a person would"),
                    QStringLiteral("keyboard.badge.ellipsis"), true, QStringLiteral("typing simulator human type replay")),
        paletteItem(startFileActionId, QStringLiteral("Type Text From File"),
                    QStringLiteral("Type the configured file into the focused app"), QStringLiteral("doc.text"), false,
                    QStringLiteral("typing simulator file script")),
    };
    if (m_isRunning)
        items.append(paletteItem(stopActionId, QStringLiteral("Stop Typing"),
                                 QStringLiteral("Cancel the current playback (or press Escape)"),
                                 QStringLiteral("stop.circle"), true, QStringLiteral("typing simulator stop cancel")));
    return items;
}

// The palette's action ids are handled beside the shortcut's. A start item chosen during a run is
// ignored by start(), whereas the toggle ends the run.
void TypingSimulatorModule::handleShortcut(const QString& id) {
    if (id == toggleShortcutId) {
        if (m_isRunning) stop();
        else start();
    } else if (id == startClipboardActionId) {
        start(TypingSourceMode::clipboard);
    } else if (id == startFileActionId) {
        start(TypingSourceMode::file);
    } else if (id == stopActionId) {
        stop();
    }
}

// The monitor outlasts a single run: finish() only stops it, and the next start() starts the same
// one again.
EscapeKeyMonitor& TypingSimulatorModule::escapeMonitor() {
    if (!m_escapeMonitor) {
        QPointer<TypingSimulatorModule> self(this);
        m_escapeMonitor = std::make_unique<EscapeKeyMonitor>(m_services.taps, [self] {
            if (self) self->stop();
        });
    }
    return *m_escapeMonitor;
}

// Gives the text or, as the error, a sentence that start() shows to the user as it stands. Text of
// nothing but whitespace is an error for both sources.
std::expected<QString, QString> TypingSimulatorModule::loadText(TypingSourceMode source) const {
    if (source == TypingSourceMode::clipboard) {
        const QString text = m_services.pasteboard ? m_services.pasteboard->plainText() : QString();
        if (isBlank(text)) return std::unexpected(QStringLiteral("The clipboard has no text to type"));
        return text;
    }
    QString path = m_services.settings ? m_services.settings().filePath : QString();
    if (path.isEmpty()) return std::unexpected(QStringLiteral("Choose a file in Typing Simulator settings"));
    // mid(1) drops just the tilde: with the home folder /home/me, "~/notes.txt" becomes
    // "/home/me/notes.txt". A path such as "~name/x" is left as it is.
    if (path == u"~" || path.startsWith(QLatin1String("~/"))) path = m_services.homePath + path.mid(1);
    const QString name = QFileInfo(path).fileName();
    const QString unreadable = QStringLiteral("Couldn't read ") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(unreadable);
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading fails midway, so the failure shows only in
    // error().
    if (file.error() != QFileDevice::NoError) return std::unexpected(unreadable);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Bytes that are not valid UTF-8 refuse the whole file; otherwise replacement characters would
    // be typed in their place.
    if (decoder.hasError()) return std::unexpected(unreadable);
    if (isBlank(text)) return std::unexpected(name + QStringLiteral(" is empty"));
    return text;
}

// Every refusal comes before the running state changes, so a failed start leaves nothing to undo.
// The settings are copied once, and a change made during a run waits for the next one.
void TypingSimulatorModule::start(std::optional<TypingSourceMode> sourceOverride) {
    if (m_isRunning) return;
    const TypingSimulatorConfig section = m_services.settings ? m_services.settings() : TypingSimulatorConfig();
    const auto loaded = loadText(sourceOverride.value_or(section.sourceMode));
    if (!loaded) {
        if (m_services.hud) m_services.hud->showError(loaded.error());
        return;
    }
    // Past this check the typer exists, which waitForKeys() and play() rely on when they use it
    // unchecked.
    if (!m_services.typer || (m_services.canType && !m_services.canType())) {
        if (m_services.hud) m_services.hud->showError(QStringLiteral("Typing is not available on this system."));
        return;
    }
    QString text = *loaded;
    if (section.cleanTextBeforeTyping)
        text = TextCleanupEngine::clean(text, m_services.cleanupRules ? m_services.cleanupRules() : TextCleanupConfig()).text;
    m_plan = TypingPlanGenerator::generate(text, section, m_services.seed ? m_services.seed() : std::nullopt);
    qCInfo(lcTypingSimulator, "Typing simulator start: %ld chars, %ld typos, ~%ld ms", long(m_plan.characterCount),
           long(m_plan.typoCount), long(m_plan.estimatedDurationMs));

    // Taken before any timer is set, because each timer carries this number and compares it when
    // it fires.
    const quint64 run = ++m_run;
    setRunning(true);
    if (!escapeMonitor().start())
        qCCritical(lcTypingSimulator, "Could not install the Escape monitor; use the shortcut to stop");
    const QString info = QString::number(m_plan.characterCount) + QStringLiteral(" characters, about ") +
                         formatDuration(m_plan.estimatedDurationMs);
    const qint64 countdown = section.startCountdownSeconds;
    QPointer<TypingSimulatorModule> self(this);
    // The first step runs from the event loop, after start() has returned. The countdown is passed
    // twice: the first value falls by one per step, the second keeps the configured length for
    // waitForKeys().
    QTimer::singleShot(0, this, [self, run, countdown, info] {
        if (self && self->m_run == run) self->countDown(run, std::max<qint64>(countdown, 0), countdown, info);
    });
}

// Runs the step after the delay unless the run has ended by then. A negative delay, as when play()
// is behind its time line, becomes zero but still passes through the event loop, so Escape or
// stop() can come in between.
void TypingSimulatorModule::later(quint64 run, qint64 ms, std::function<void()> step) {
    QPointer<TypingSimulatorModule> self(this);
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(ms, 0)), Qt::PreciseTimer, this,
                       [self, run, step = std::move(step)] {
                           if (self && self->m_run == run) step();
                       });
}

// n seconds still to count, then the wait for the modifiers.
void TypingSimulatorModule::countDown(quint64 run, qint64 n, qint64 countdown, const QString& info) {
    // A countdown of 3 shows 3, 2 and 1, one step each, and goes on at n = 0; a countdown of 0
    // shows nothing.
    if (n >= 1) {
        if (m_services.hud)
            m_services.hud->show(QStringLiteral("Typing in %1\u2026 %2. Esc cancels.").arg(n).arg(info), false);
        later(run, m_services.secondMs, [this, run, n, countdown, info] { countDown(run, n - 1, countdown, info); });
        return;
    }
    QElapsedTimer waited;
    waited.start();
    waitForKeys(run, countdown, waited);
}

// Typing waits (up to a limit) until the shortcut's Shift, Control, Alt and Super are up.
void TypingSimulatorModule::waitForKeys(quint64 run, qint64 countdown, const QElapsedTimer& waited) {
    const auto held = m_services.typer->heldModifiers();
    // Keys posted while Control or Alt is still down could reach the application as shortcuts
    // instead of text. If the state cannot be read, or the limit has passed, typing starts all the
    // same.
    if (held && *held != 0 && !waited.hasExpired(m_services.modifierWaitMs)) {
        // After a countdown this hint is left out; without one, nothing else has told the user why
        // typing does not begin.
        if (countdown == 0 && m_services.hud)
            m_services.hud->show(QStringLiteral("Release the shortcut keys to start typing"), false);
        // Each poll gets a copy of waited that keeps the original start, so the limit covers the
        // whole wait: 3000 ms at 30 ms a poll is about 100 tries.
        later(run, m_services.modifierPollMs, [this, run, countdown, waited] { waitForKeys(run, countdown, waited); });
        return;
    }
    if (m_services.hud) m_services.hud->dismiss();
    // The time line begins here, so neither the countdown nor the wait for the modifiers is taken
    // off the first pauses.
    m_clock.start();
    m_scheduledMs = 0;
    play(run, 0);
}

// Keys go out back to back up to the next pause; pauses are kept on one time line, so posting time and timer
// lateness do not add up over a long text.
void TypingSimulatorModule::play(quint64 run, qsizetype next) {
    TextTyper& typer = *m_services.typer;
    for (qsizetype i = next; i < m_plan.operations.size(); ++i) {
        const TypingOperation& op = m_plan.operations[i];
        if (op.kind == TypingOperation::Kind::pause) {
            // Pauses of 100 and 80 ms are due at 100 and 180 on the clock. If it already reads 110
            // when the second is reached, the timer is set to 70 ms.
            m_scheduledMs += op.milliseconds;
            // Playback resumes behind the pause; resuming at i would wait on the same pause again
            // without end.
            later(run, m_scheduledMs - m_clock.elapsed(), [this, run, i] { play(run, i + 1); });
            return;
        }
        const auto posted = op.kind == TypingOperation::Kind::insert ? typer.type(op.text) : typer.backspace();
        if (!posted) qCWarning(lcTypingSimulator).noquote() << "A key was skipped:" << posted.error().description();
    }
    finish();
    if (m_services.hud) m_services.hud->showSuccess(QStringLiteral("Typing complete"));
}

void TypingSimulatorModule::stop() {
    if (!m_isRunning) return;
    finish();
    if (m_services.hud) m_services.hud->showSuccess(typingStopped);
}

// Raising m_run first cuts off the pending steps before anything is taken down. The signal comes
// last, when the monitor and the typer have already been told to stop.
void TypingSimulatorModule::finish() {
    ++m_run;
    if (m_escapeMonitor) m_escapeMonitor->stop();
    if (m_services.typer) m_services.typer->finish();
    setRunning(false);
}

// Emits only on a real change and after the flag is set, so a listener that asks for the palette
// items again gets those of the new state.
void TypingSimulatorModule::setRunning(bool running) {
    if (m_isRunning == running) return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

// Rounds to seconds first and then rounds those seconds to minutes. 400 ms rounds to 0 and shows
// as "1 s"; 59600 ms becomes 60 s and so "1 min"; 3570000 ms is 3570 s or 59.5 minutes, which
// rounds to 60 and shows as "1 h 0 min".
QString TypingSimulatorModule::formatDuration(qint64 milliseconds) {
    const qint64 s = std::llround(double(milliseconds) / 1000.0);
    if (s <= 59) return QStringLiteral("%1 s").arg(std::max<qint64>(s, 1));
    const qint64 m = std::llround(double(s) / 60.0);
    if (m <= 59) return QStringLiteral("%1 min").arg(m);
    return QStringLiteral("%1 h %2 min").arg(m / 60).arg(m % 60);
}
