/*
 * Finds the espanso program, runs it with a time limit and turns its text output into values.
 * Discovery starts from a configuration folder that needs no program, then lets the output of
 * "espanso path" override it and supply the runtime folder, on which the log file and the
 * first-run markers depend. The commands go through EspansoCLI::run, which returns nothing if the
 * program could not be started and otherwise a status with both output streams; the callers turn
 * that into a flag, a message or a parsed list. The secure-input state is rebuilt by replaying log
 * lines in order.
 */
#include "HaldenCore/Keyboard/EspansoCLI.h"

#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Keyboard/KanataShell.h"
#include "HaldenCore/Keyboard/KanataStatus.h"
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Each character in the class is a break of its own and empty parts are dropped, so "a\r\nb" gives
// "a" and "b" with no blank line between. A line holding only spaces is kept.
QStringList lineBreakSplit(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

QString homeFolder() { return QDir::homePath(); }

// A file that can't be opened reads as empty text, so callers can't tell it from an empty file.
// Malformed bytes become replacement characters instead of an error.
QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(file.readAll());
}

} // namespace

std::optional<QString> EspansoSetup::logFile() const {
    if (!runtimeDirectory) return std::nullopt;
    return *runtimeDirectory + QStringLiteral("/espanso.log");
}

const QStringList& EspansoSetup::fileExtensions() {
    static const QStringList extensions{QStringLiteral("yml"), QStringLiteral("yaml")};
    return extensions;
}

const QStringList& EspansoSetup::firstRunMarkers() {
    static const QStringList markers{QStringLiteral("has_completed_wizard"), QStringLiteral("has_selected_auto_start_option"),
                                     QStringLiteral("has_displayed_welcome")};
    return markers;
}

// Every candidate is checked again as an executable regular file, links followed, so a directory
// called "espanso" in one of the fixed places is passed over.
std::optional<QString> EspansoSetup::findBinary(const QString& home, const QStringList& searchPath) {
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("espanso"), searchPath);
    if (!onPath.isEmpty()) candidates.append(onPath);
    candidates << QStringLiteral("/usr/local/bin/espanso") << home + QStringLiteral("/.local/bin/espanso");
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return candidate;
    }
    return std::nullopt;
}

EspansoSetup EspansoSetup::discover() { return discover(homeFolder(), {}); }

// Without a program the result holds just the fallback configuration folder. Each of the two
// commands may take 15 seconds before it is stopped, and a failure of one leaves its fields as
// they were and does not prevent the other.
EspansoSetup EspansoSetup::discover(const QString& home, const QStringList& searchPath) {
    EspansoSetup setup;
    const QString fallback = KeyboardConfigLocations::detect(home).espansoDirectory;
    setup.configDirectory = fallback;
    setup.binary = findBinary(home, searchPath);
    if (!setup.binary) return setup;
    if (const auto paths = EspansoCLI::run(*setup.binary, {QStringLiteral("path")}, 15); paths && paths->status == 0) {
        const auto [config, runtime] = parsePaths(paths->output);
        // The fallback is replaced only if the output named a configuration folder; the runtime
        // folder has no fallback and stays unset when its line is missing.
        if (config) setup.configDirectory = *config;
        setup.runtimeDirectory = runtime;
    }
    if (const auto version = EspansoCLI::run(*setup.binary, {QStringLiteral("--version")}, 15); version && version->status == 0)
        setup.version = parseVersion(version->output);
    return setup;
}

// Splits at the first colon, so a path may contain colons itself. "Config: /home/u/x/" gives the
// key "config" and the value "/home/u/x". Keys ignore case, lines without a value are skipped, and
// a later line with the same key wins.
std::pair<std::optional<QString>, std::optional<QString>> EspansoSetup::parsePaths(const QString& output) {
    std::optional<QString> config, runtime;
    for (const QString& line : lineBreakSplit(output)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString value = TextTrim::spacesAndTabs(line.mid(colon + 1)).toString();
        if (value.isEmpty()) continue;
        const QString key = TextTrim::spacesAndTabs(line.left(colon)).toString().toLower();
        if (key == QLatin1String("config")) config = QDir::cleanPath(value);
        else if (key == QLatin1String("runtime")) runtime = QDir::cleanPath(value);
    }
    return {config, runtime};
}

// Takes the last word: "espanso 2.1.0" gives "2.1.0", and a bare "2.1.0" gives itself. Blank
// output gives none.
std::optional<QString> EspansoSetup::parseVersion(const QString& output) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList pieces = output.split(space, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    return pieces.last();
}

// With no known runtime folder this succeeds without writing anything. Markers that exist are left
// untouched, so the call can be repeated, also after a failure part of the way through.
Result<void, QString> EspansoSetup::skipFirstRunScreens() const {
    if (!runtimeDirectory) return {};
    const QString folder = *runtimeDirectory + QStringLiteral("/kvs");
    if (!QDir().mkpath(folder)) return failure(QStringLiteral("Could not create the folder %1.").arg(folder));
    for (const QString& marker : firstRunMarkers()) {
        const QString path = folder + QLatin1Char('/') + marker;
        if (QFileInfo::exists(path)) continue;
        QFile file(path);
        // NewOnly makes the open fail if the marker appeared after the check above, so an existing
        // file is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("true", 4) != 4)
            return failure(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    }
    return {};
}

QStringList EspansoSetup::watchedFiles() const {
    const QString matchFolder = keyboardResolvedPath(matchDirectory());
    const QString settingsFolder = keyboardResolvedPath(QFileInfo(settingsFile()).absolutePath());
    QStringList files{matchFolder + QStringLiteral("/base.yml"), settingsFile()};
    // Compares the text after the last dot, case included: "a.b.yml" is kept, "a.YML" is not.
    auto keep = [](const QString& path) { return fileExtensions().contains(QFileInfo(path).suffix()); };
    QDirIterator below(matchFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        const QString path = below.next();
        if (keep(path)) files.append(path);
    }
    for (const QFileInfo& entry : QDir(settingsFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (keep(entry.filePath())) files.append(entry.filePath());
    // The two files put in first usually turn up again in the folder listings; comparing cleaned
    // paths keeps one of each.
    QSet<QString> seen;
    QStringList result;
    for (const QString& file : files) {
        const QString clean = QDir::cleanPath(file);
        if (!seen.contains(clean)) {
            seen.insert(clean);
            result.append(clean);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

namespace EspansoCLI {

// Error text wins over normal output even if it is only a warning. With "loading\nno such file"
// the message is "no such file".
QString Output::message() const {
    const QString source = error.isEmpty() ? output : error;
    const QStringList lines = lineBreakSplit(source);
    if (lines.isEmpty()) return QStringLiteral("exit code %1").arg(status);
    return lines.last();
}

// A timeout is not reported as such: the caller gets whatever was written until then, with the
// exit status of the stopped program. The limit counts from the moment the program has started;
// the start itself is waited for without limit.
std::optional<Output> run(const QString& executable, const QStringList& arguments, double timeoutSeconds) {
    const QString pattern = QDir::tempPath() + QStringLiteral("/espanso-XXXXXX");
    QTemporaryFile out(pattern + QStringLiteral(".out")), err(pattern + QStringLiteral(".err"));
    if (!out.open() || !err.open()) return std::nullopt; // both are removed when they go out of scope
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    // With the null device as input, a program that asks a question reads end of file instead of
    // waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(out.fileName(), QIODevice::Truncate);
    process.setStandardErrorFile(err.fileName(), QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted(-1)) return std::nullopt;
    if (!process.waitForFinished(int(timeoutSeconds * 1000))) {
        process.terminate();
        // A program that ignores the request must not hold the caller.
        if (!process.waitForFinished(int(KanataShell::killGrace.count()))) {
            process.kill();
            // SIGKILL can't be ignored, so this wait needs no limit; it also collects the process
            // before the QProcess is destroyed.
            process.waitForFinished(-1);
        }
    }
    Output result;
    result.status = process.exitCode(); // the signal's number for a program ended by one
    result.output = readUtf8(out.fileName());
    result.error = readUtf8(err.fileName()).trimmed();
    return result;
}

// A program that can't be started counts as not running, the same as a non-zero status.
bool isRunning(const QString& executable) {
    const auto result = run(executable, {QStringLiteral("status")}, 5);
    return result && result->status == 0;
}

// The unit file is looked for first, which spares a systemctl call when there is none. The home
// argument affects only that file check; systemctl asks the current user's service manager.
bool isServiceRegistered(const QString& home) {
    if (!QFileInfo::exists(home + QStringLiteral("/.config/systemd/user/espanso.service"))) return false;
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty()) return false;
    const auto result = KanataShell::run(systemctl, {QStringLiteral("--user"), QStringLiteral("is-enabled"), QStringLiteral("espanso.service")},
                                         std::nullopt, KanataShell::systemctlTimeout);
    return result.status == 0;
}

// Registers the service first if needed and gives up when that fails, so "start" is not tried
// without a registered service.
std::optional<QString> start(const QString& executable) {
    if (!isServiceRegistered(homeFolder())) {
        const auto registered = run(executable, {QStringLiteral("service"), QStringLiteral("register")}, 15);
        if (!registered) return QStringLiteral("Couldn't run espanso service register.");
        if (registered->status != 0) return QStringLiteral("Couldn't register Espanso's service: ") + registered->message();
    }
    const auto started = run(executable, {QStringLiteral("start")}, 15);
    if (!started) return QStringLiteral("Couldn't run espanso start.");
    // Status 3 counts as success just like 0; any other status is turned into its message.
    if (started->status == 0 || started->status == 3) return std::nullopt;
    return started->message();
}

// The restart form depends on whether the service is registered. Unlike start, this hands back the
// raw result, so the caller has to check both for none and for a non-zero status.
std::optional<Output> restart(const QString& executable) {
    if (isServiceRegistered(homeFolder())) return run(executable, {QStringLiteral("restart")}, 15);
    return run(executable, {QStringLiteral("restart"), QStringLiteral("--unmanaged")}, 15);
}

std::optional<QList<QStringList>> loadedTriggers(const QString& executable) {
    const auto result = run(executable, {QStringLiteral("match"), QStringLiteral("list"), QStringLiteral("-j")}, 15);
    if (!result || result->status != 0) return std::nullopt;
    return parseMatchList(result->output.toUtf8());
}

// One list per match, in the order of the array: [{"triggers":[":a",":b"]},{}] gives [":a",":b"]
// and an empty list. Missing or null triggers keep their empty place, while a value of the wrong
// type rejects the whole output, so a caller never gets a partial result.
std::optional<QList<QStringList>> parseMatchList(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<QStringList> lists;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonValue triggers = value.toObject().value(QStringLiteral("triggers"));
        QStringList list;
        if (triggers.isArray()) {
            for (const QJsonValue& trigger : triggers.toArray()) {
                if (!trigger.isString()) return std::nullopt;
                list.append(trigger.toString());
            }
        } else if (!triggers.isUndefined() && !triggers.isNull()) {
            return std::nullopt;
        }
        lists.append(list);
    }
    return lists;
}

} // namespace EspansoCLI

// An unreadable log counts as off. Only the tail is looked at, so a change logged before it has no
// effect on the answer.
EspansoSecureInput EspansoSecureInput::read(const QString& log, qint64 maxBytes) {
    if (!QFileInfo(log).isReadable()) return off();
    return parse(KanataStatus::readTail(log, maxBytes));
}

// Replays the lines from oldest to newest, each recognised one replacing the state before it, so
// the last one decides. Unrelated lines change nothing.
EspansoSecureInput EspansoSecureInput::parse(const QString& log) {
    EspansoSecureInput state = off();
    for (const QString& line : lineBreakSplit(log)) {
        if (line.contains(QLatin1String("secure input has been acquired"))) {
            const qsizetype at = line.indexOf(QLatin1String("caused by '"));
            std::optional<QString> app;
            if (at >= 0) {
                // The searched text is 11 characters long, so this is the first character of the
                // name: "caused by 'Foo'" gives "Foo". Without a closing quote the rest of the
                // line is taken, and an empty name counts as unknown.
                const qsizetype from = at + 11;
                const qsizetype end = line.indexOf(QLatin1Char('\''), from);
                const QString name = line.mid(from, end < 0 ? -1 : end - from);
                if (!name.isEmpty()) app = name;
            }
            state = heldBy(app);
        } else if (line.contains(QLatin1String("detected secure input, but could not figure out"))) {
            state = heldBy(std::nullopt);
        } else if (line.contains(QLatin1String("secure input has been disabled")) ||
                   line.contains(QLatin1String("monitoring the status of secure input"))) {
            // A line about monitoring clears the state too, so a holder logged before it is not
            // carried over.
            state = off();
        }
    }
    return state;
}
