/*
 * Deals with the systemd unit that runs kanata: reads its command line and state, finds other
 * enabled units that start kanata, and carries out installs and restarts. Unit files are read as
 * text through execStart(), on which both definition() and competingJobs() build, while
 * launchState() asks systemctl. The install, uninstall, restart and driver calls end in
 * runScript(), which runs the bundled script under pkexec. requestRestart() goes another way and
 * only writes the time into an existing file.
 */
#include "HaldenCore/Keyboard/KanataService.h"

#include "HaldenCore/Keyboard/HaldenCoreResources.h"
#include "HaldenCore/Keyboard/KanataShell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

// Unit names are shown bare when they hold only the characters systemd allows; anything else is quoted.
QString shellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9@._:\\\\-]+$"));
    if (plain.match(word).hasMatch()) return word;
    QString quoted = word;
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// One C escape after a backslash at `i` (which points at the character after it); appends and advances.
void unescape(const QString& text, qsizetype& i, QString& out) {
    // A backslash at the very end adds nothing.
    if (i >= text.size()) return;
    const QChar c = text[i++];
    // Reads up to the given number of digits and stops early at a character that is no hex digit.
    // \x41 gives 4 * 16 + 1 = 65, the letter A.
    auto hex = [&](int digits) {
        char32_t value = 0;
        for (int n = 0; n < digits && i < text.size(); ++n, ++i) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(text[i].toLower());
            if (d < 0) break;
            value = value * 16 + char32_t(d);
        }
        out += QString::fromUcs4(&value, 1);
    };
    switch (c.unicode()) {
    case 'a': out += QChar(7); break;
    case 'b': out += QChar(8); break;
    case 'f': out += QChar(12); break;
    case 'n': out += QChar(10); break;
    case 'r': out += QChar(13); break;
    case 't': out += QChar(9); break;
    case 'v': out += QChar(11); break;
    case 's': out += QChar(' '); break;
    case 'x': hex(2); break;
    case 'u': hex(4); break;
    case 'U': hex(8); break;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        // Takes up to three octal digits, this one included: \101 goes 1, 8, 65 and gives the
        // letter A.
        uint value = uint(c.unicode() - '0');
        for (int n = 0; n < 2 && i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('7'); ++n)
            value = value * 8 + uint(text[i++].unicode() - '0');
        out += QChar(char16_t(value));
        break;
    }
    default: out += c; // \\, \", \' and any other character stand for themselves
    }
}

// systemd's command-line splitting: white space separates words, quotes group, backslashes escape,
// "%%" is a percent sign and "$$" a dollar sign.
QStringList splitCommandLine(const QString& text) {
    QStringList words;
    QString word;
    // Kept apart from word being empty, so that a quoted empty string still counts as a word.
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (quote.isNull() && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord) words.append(word);
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('\\')) {
            ++i;
            unescape(text, i, word);
        } else if (!quote.isNull() && c == quote) {
            // Closing a quote does not end the word: a"b c"d is the single word ab cd.
            quote = QChar();
            ++i;
        } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
            ++i;
        } else if ((c == QLatin1Char('%') || c == QLatin1Char('$')) && i + 1 < text.size() && text[i + 1] == c) {
            // The pair is taken as one character, inside quotes too. A single percent or dollar
            // sign is copied as it stands, with nothing filled in for it.
            word += c;
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord) words.append(word);
    return words;
}

// Gives none for anything but a whole number from 0 to 65535; 70000 is refused, not cut down to 16
// bits.
std::optional<quint16> portNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > 65535) return std::nullopt;
    return quint16(value);
}

// An empty file gives an empty text; only a file that cannot be opened gives none.
std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString currentUserName() {
    // The entry belongs to the C library and a later lookup may overwrite it, so the name is
    // copied out at once. A user without an entry gives an empty name.
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// systemd enables a unit by linking it into a .wants or .requires folder, so the links are looked
// for directly. exists() follows a link and is false when its target is gone; the isSymLink() test
// still counts such a link.
bool isEnabled(const QString& unit, const QStringList& roots) {
    for (const QString& root : roots) {
        const QFileInfoList links = QDir(root).entryInfoList({QStringLiteral("*.wants"), QStringLiteral("*.requires")},
                                                            QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : links)
            if (QFileInfo(folder.filePath() + QLatin1Char('/') + unit).exists() ||
                QFileInfo(folder.filePath() + QLatin1Char('/') + unit).isSymLink())
                return true;
    }
    return false;
}

// Enabled instances of a template unit ("kanata@.service" enabled as "kanata@usb.service").
QStringList enabledInstances(const QString& templateUnit, const QStringList& roots) {
    // kanata@.service splits into kanata@ and .service; an instance has its own name between the
    // two.
    const QString prefix = templateUnit.left(templateUnit.indexOf(QLatin1Char('@')) + 1);
    const QString suffix = templateUnit.mid(templateUnit.indexOf(QLatin1Char('@')) + 1);
    QStringList names;
    for (const QString& root : roots) {
        const QFileInfoList links = QDir(root).entryInfoList({QStringLiteral("*.wants"), QStringLiteral("*.requires")},
                                                            QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : links)
            for (const QString& entry : QDir(folder.filePath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (entry.startsWith(prefix) && entry.endsWith(suffix) && entry.size() > templateUnit.size() &&
                    !names.contains(entry))
                    names.append(entry);
    }
    names.sort();
    return names;
}

} // namespace

// User units belong to the user's own service manager and need no sudo. With --now the unit is
// stopped as well as disabled.
QString KanataCompetingJob::stopCommand() const {
    return (user ? QStringLiteral("systemctl --user disable --now ") : QStringLiteral("sudo systemctl disable --now ")) +
           shellWord(label);
}

namespace KanataService {

const Locations& systemLocations() {
    static const Locations locations;
    return locations;
}

// Returns the words of the first ExecStart in a [Service] section that yields any. A list that is
// returned has at least one word, which competingJobs() relies on when it takes the first.
std::optional<QStringList> execStart(const QString& unitText) {
    // Continuation lines end with a backslash; they join with a space.
    QString joined = unitText;
    joined.replace(QStringLiteral("\\\r\n"), QStringLiteral(" ")).replace(QStringLiteral("\\\n"), QStringLiteral(" "));
    bool inService = false;
    for (QString line : joined.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Set anew at each section header, so an ExecStart under another section is passed
            // over.
            inService = line == QLatin1String("[Service]");
            continue;
        }
        if (!inService) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("ExecStart")) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty()) continue;
        // Special prefix characters stand before the path and are not part of it: -/usr/bin/kanata
        // gives /usr/bin/kanata.
        qsizetype skip = 0;
        while (skip < value.size() && QStringLiteral("@-:+!").contains(value[skip])) ++skip;
        QStringList words = splitCommandLine(value.mid(skip));
        if (words.isEmpty()) continue;
        return words;
    }
    return std::nullopt;
}

// Looks for --cfg and --port as whole words and takes the word after each. Without a config there
// is no definition, while the port may be left out.
std::optional<Definition> definition(const QString& unitText) {
    const std::optional<QStringList> words = execStart(unitText);
    if (!words || words->isEmpty()) return std::nullopt;
    Definition result;
    result.binary = words->first();
    const qsizetype cfg = words->indexOf(QStringLiteral("--cfg"));
    if (cfg < 0 || cfg + 1 >= words->size()) return std::nullopt;
    result.config = words->at(cfg + 1);
    // A value that is no port number falls back to the constant port.
    const qsizetype portIndex = words->indexOf(QStringLiteral("--port"));
    if (portIndex >= 0 && portIndex + 1 < words->size())
        result.port = portNumber(words->at(portIndex + 1)).value_or(port);
    return result;
}

// A unit file that cannot be read and one without a usable command line both give none.
std::optional<Definition> installedDefinition(const Locations& locations) {
    const std::optional<QString> text = readText(locations.unitFile);
    if (!text) return std::nullopt;
    return definition(*text);
}

QStringList launchStateArguments() {
    // parseLaunchState() looks these properties up by name, so the two must change together.
    return {QStringLiteral("show"), QStringLiteral("--property=LoadState,SubState,MainPID,ExecMainCode,ExecMainStatus"),
            QString::fromLatin1(unitName)};
}

// Gives none when systemctl is not found or fails, as well as when parseLaunchState() finds no
// loaded unit.
std::optional<KanataLaunchState> launchState() {
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty()) return std::nullopt;
    const KanataShell::Result result =
        KanataShell::run(systemctl, launchStateArguments(), std::nullopt, KanataShell::systemctlTimeout);
    if (result.status != 0) return std::nullopt;
    return parseLaunchState(result.output);
}

std::optional<KanataLaunchState> parseLaunchState(const QString& showOutput) {
    QHash<QString, QString> values;
    for (const QString& line : showOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without a
        // key are skipped, and the first value of a repeated key counts.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq);
        if (!values.contains(key)) values.insert(key, line.mid(eq + 1));
    }
    // systemctl show also succeeds for a unit it does not know, so an absent unit has to be told
    // by its LoadState.
    if (values.contains(QStringLiteral("LoadState")) && values.value(QStringLiteral("LoadState")) != QLatin1String("loaded"))
        return std::nullopt;
    if (!values.contains(QStringLiteral("SubState"))) return std::nullopt;
    KanataLaunchState state;
    state.state = values.value(QStringLiteral("SubState"));
    bool ok = false;
    const qlonglong pid = values.value(QStringLiteral("MainPID")).toLongLong(&ok);
    // systemd reports MainPID 0 when no main process runs; that leaves pid absent.
    if (ok && pid > 0 && pid <= std::numeric_limits<qint32>::max()) state.pid = qint32(pid);
    // Code 0 means that no main process has ended yet. Its status would read 0 as well and look
    // like a normal exit, so lastExit stays absent. Code 1 with status 0 does give "0".
    const QString code = values.value(QStringLiteral("ExecMainCode"));
    if (!code.isEmpty() && code != QLatin1String("0") && values.contains(QStringLiteral("ExecMainStatus")))
        state.lastExit = values.value(QStringLiteral("ExecMainStatus"));
    return state;
}

// Pairs each folder of unit files with the roots whose links can enable them. Units under /usr/lib
// are enabled by links under /etc, and user units by links in the home folder or, for all users,
// under /etc.
QList<UnitFolder> unitFolders(const QString& home) {
    const QString userConfig = home + QStringLiteral("/.config/systemd/user");
    return {
        {QStringLiteral("/etc/systemd/system"), {QStringLiteral("/etc/systemd/system")}, false},
        {QStringLiteral("/usr/lib/systemd/system"), {QStringLiteral("/etc/systemd/system")}, false},
        {userConfig, {userConfig}, true},
        {QStringLiteral("/etc/systemd/user"), {userConfig, QStringLiteral("/etc/systemd/user")}, true},
        {QStringLiteral("/usr/lib/systemd/user"), {userConfig, QStringLiteral("/etc/systemd/user")}, true},
    };
}

QList<KanataCompetingJob> competingJobs(const QString& home) { return competingJobs(unitFolders(home)); }

// Lists units that are enabled, whether or not they run at the moment, and leaves out the
// service's own unit.
QList<KanataCompetingJob> competingJobs(const QList<UnitFolder>& folders) {
    QList<KanataCompetingJob> jobs;
    QSet<QString> seenFolders;
    for (const UnitFolder& folder : folders) {
        // The canonical path is empty for a folder that does not exist, and equal for two paths
        // that lead to the same folder.
        const QString canonical = QFileInfo(folder.path).canonicalFilePath();
        if (canonical.isEmpty() || seenFolders.contains(canonical)) continue; // /lib and /usr/lib are often one
        seenFolders.insert(canonical);
        const QStringList files =
            QDir(folder.path).entryList({QStringLiteral("*.service")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
        for (const QString& name : files) {
            if (name == QLatin1String(unitName)) continue;
            const std::optional<QString> text = readText(folder.path + QLatin1Char('/') + name);
            if (!text) continue;
            const std::optional<QStringList> words = execStart(*text);
            // The program decides, not the unit's name: my-keys.service that starts
            // /usr/bin/kanata is found.
            if (!words || !QFileInfo(words->first()).fileName().startsWith(QLatin1String("kanata"))) continue;
            const QString unitFile = QDir(folder.path).filePath(name);
            // A template does not run by itself, so each enabled instance becomes a job of its
            // own, with the template's file as its unit file.
            if (name.endsWith(QLatin1String("@.service"))) {
                for (const QString& instance : enabledInstances(name, folder.enablingRoots))
                    jobs.append({instance, unitFile, folder.user});
            } else if (isEnabled(name, folder.enablingRoots)) {
                jobs.append({name, unitFile, folder.user});
            }
        }
    }
    return jobs;
}

// True only when the file is already there and this user may write it, which is what
// requestRestart() needs to open it.
bool canRequestRestart(const Locations& locations) {
    const QFileInfo info(locations.restartRequest());
    return info.isFile() && info.isWritable();
}

Result<void, QString> requestRestart(const Locations& locations) {
    QFile file(locations.restartRequest());
    // The service makes the file and lets the user write it; a missing one is an error, never created here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly)) return failure(file.errorString());
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // 17 digits let the number be read back as the same double. The default of 6 would write a
    // present-day time as something like 1.7e+09, the same for days on end.
    const QByteArray text = QByteArray::number(now, 'g', 17) + '\n';
    if (file.write(text) != text.size()) return failure(file.errorString());
    return {};
}

// The script gets these by position, so their order matters. The user name is looked up here
// because under pkexec the script runs as root.
QStringList installArguments(const QString& binary, const QString& config) {
    return {QStringLiteral("install"), binary, config, QString::number(port), currentUserName()};
}

// Puts several invocations into one command line, with a lone ";" between them: install-driver ;
// install and its arguments. bash runs the script file and hands it these words, the semicolon
// included, as plain arguments.
QStringList pkexecArguments(const QString& script, const QList<QStringList>& invocations) {
    QStringList arguments{QStringLiteral("--disable-internal-agent"), QStringLiteral("/bin/bash"), script};
    for (qsizetype i = 0; i < invocations.size(); ++i) {
        if (i > 0) arguments.append(QStringLiteral(";"));
        arguments.append(invocations[i]);
    }
    return arguments;
}

// A missing script or a missing pkexec is reported before the user is asked for anything.
Result<void, KanataServiceError> runScript(const QList<QStringList>& invocations) {
    const std::optional<QString> script = HaldenCoreResources::url(QStringLiteral("kanata-service"), QStringLiteral("sh"));
    if (!script) return failure(KanataServiceError::failed(QStringLiteral("The service script is missing from Quorlin.")));
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return failure(KanataServiceError::failed(QStringLiteral("Installing the background service needs pkexec.")));
    const KanataShell::Result result =
        KanataShell::run(pkexec, pkexecArguments(*script, invocations), std::nullopt, KanataShell::privilegedTimeout);
    if (result.status == 0) return {};
    if (result.status == 126) return failure(KanataServiceError::cancelled()); // the prompt was dismissed
    // The end of the output becomes the message; when there is none, the exit status is named
    // instead.
    QString message = KanataShell::lastLines(result.output, 3);
    if (message.isEmpty()) message = QStringLiteral("The background service script failed (status %1).").arg(result.status);
    return failure(KanataServiceError::failed(message));
}

Result<void, KanataServiceError> install(const QString& binary, const QString& config) {
    return runScript({installArguments(binary, config)});
}

Result<void, KanataServiceError> uninstall() { return runScript({{QStringLiteral("uninstall")}}); }

Result<void, KanataServiceError> restart() { return runScript({{QStringLiteral("restart")}}); }

Result<void, KanataServiceError> installDriver() { return runScript({{QStringLiteral("install-driver")}}); }

// Runs the requested steps in a single pkexec call, the driver before the service. The pair holds
// the binary and then the config.
Result<void, KanataServiceError> setUp(bool driver, const std::optional<std::pair<QString, QString>>& service) {
    QList<QStringList> invocations;
    if (driver) invocations.append({QStringLiteral("install-driver")});
    if (service) invocations.append(installArguments(service->first, service->second));
    // With nothing to do this succeeds without starting pkexec.
    if (invocations.isEmpty()) return {};
    return runScript(invocations);
}

} // namespace KanataService
