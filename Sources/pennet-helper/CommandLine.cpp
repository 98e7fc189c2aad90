/*
 * Turns the argument list into one typed job, or into the message to show when the arguments don't
 * fit. The list still begins with the subcommand name, which picks the branch in readJobAfterName;
 * positional values therefore start at index 1, and named options are searched for across the
 * whole list. Number readers return an empty optional for unreadable text, and the code building
 * the job decides whether that means a default or an absent value. subcommandName goes the other
 * way, from a job back to its name.
 */
#include "pennet-helper/CommandLine.h"

#include "pennet-helper/QRText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace pennet {

namespace CommandLine {

// The following element is returned as it stands, even when it begins with dashes: in `--out
// --preview` the value of `--out` is `--preview`, and `flag` still finds `--preview` as well.
std::optional<QString> option(const QString& name, const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

bool flag(const QString& name, const QStringList& arguments) { return arguments.contains(name); }

std::optional<qint64> readInteger(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    // The sign is taken off by hand because the digits are read as an unsigned number. Only one is
    // removed, so `+-5` fails the digit check below.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end) return std::nullopt;
    for (const char* p = begin; p != end; ++p)
        if (*p < '0' || *p > '9') return std::nullopt;
    // Read the magnitude as unsigned so that the most negative value still fits.
    quint64 magnitude = 0;
    // All characters are digits by now, so an error here means that the magnitude exceeds 64
    // unsigned bits.
    const auto [stop, error] = std::from_chars(begin, end, magnitude);
    if (error != std::errc() || stop != end) return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (!negative) {
        if (magnitude > maxPositive) return std::nullopt;
        return qint64(magnitude);
    }
    // The negative side reaches one further than the positive: 9223372036854775808 is refused
    // without a sign but accepted after a minus. That value is returned as the minimum directly,
    // because its magnitude doesn't fit a qint64 that could then be negated.
    if (magnitude > maxPositive + 1) return std::nullopt;
    return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

QList<qint64> readIntegerList(const QString& text) {
    QList<qint64> values;
    // Pieces aren't trimmed, and a space is no digit: `1000,,x,2500` gives 1000 and 2500, while
    // `1000, 2500` gives 1000 alone.
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const auto value = readInteger(piece)) values.append(*value);
    return values;
}

std::optional<double> readSeconds(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // strtod would skip leading white space by itself, so it has to be refused beforehand.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front()))) return std::nullopt;
    // Created once and kept for the life of the process. With it the decimal separator is a point
    // whatever locale the environment sets.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* stop = nullptr;
    errno = 0;
    const double value = strtod_l(bytes.constData(), &stop, cLocale);
    // Stopping before the end means trailing characters, as in `1.5s`, or no number at all.
    if (stop != bytes.constData() + bytes.size()) return std::nullopt;
    // ERANGE is also reported for values too close to zero. Those pass with the tiny or zero
    // result; only overflow to infinity is refused.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

} // namespace CommandLine

namespace {

using CommandLine::flag;
using CommandLine::option;
using CommandLine::readInteger;

// Either a file or a preview is enough, and both may be given together. A microphone given without
// a name uses its id as the name.
std::expected<Job, QString> readMirror(const QStringList& args) {
    const auto out = option(QStringLiteral("--out"), args);
    const bool preview = flag(QStringLiteral("--preview"), args);
    if (!preview && !out) return std::unexpected(QStringLiteral("mirror needs --out FILE.mov or --preview"));
    MirrorJob job;
    job.output = out;
    job.previewOnly = preview;
    job.hiddenPreview = flag(QStringLiteral("--hidden"), args);
    job.deviceID = option(QStringLiteral("--device"), args);
    if (const auto id = option(QStringLiteral("--microphone"), args))
        job.microphone = MicrophoneChoice{*id, option(QStringLiteral("--microphone-name"), args).value_or(*id)};
    job.narration = !flag(QStringLiteral("--no-microphone"), args);
    return job;
}

std::expected<Job, QString> readFrames(const QStringList& args) {
    const auto outDir = option(QStringLiteral("--out-dir"), args);
    if (args.size() < 2 || !outDir) return std::unexpected(CommandLine::framesMessage);
    FramesJob job;
    job.movie = args.at(1);
    job.outDir = *outDir;
    // An unreadable number leaves everyMs empty, just as if the option were missing. `--at`
    // differs: once given, atMs holds a list, which is empty when no piece could be read.
    if (const auto every = option(QStringLiteral("--every"), args)) job.everyMs = readInteger(*every);
    if (const auto at = option(QStringLiteral("--at"), args)) job.atMs = CommandLine::readIntegerList(*at);
    if (const auto edge = option(QStringLiteral("--max-edge"), args)) job.maxEdge = readInteger(*edge).value_or(0);
    return job;
}

std::expected<Job, QString> readShrink(const QStringList& args) {
    const auto out = option(QStringLiteral("--out"), args);
    if (args.size() < 2 || !out) return std::unexpected(QStringLiteral("shrink needs MOVIE --out FILE.mov"));
    ShrinkJob job;
    job.movie = args.at(1);
    job.out = *out;
    // The fallbacks equal the defaults in ShrinkJob, so an unreadable number acts like a missing
    // option. Keep the two places in step.
    if (const auto edge = option(QStringLiteral("--max-edge"), args)) job.maxEdge = readInteger(*edge).value_or(1600);
    if (const auto rate = option(QStringLiteral("--bitrate"), args)) job.bitRate = readInteger(*rate).value_or(2500000);
    return job;
}

// Each branch checks only what its job needs; surplus arguments and unknown options are ignored.
// The counts passed to `needs` include the subcommand name, so 2 means one positional value.
std::expected<Job, QString> readJobAfterName(const QString& name, const QStringList& args) {
    const auto locale = [&] { return option(QStringLiteral("--locale"), args); };
    const auto needs = [&](qsizetype count, const QString& message) -> std::optional<QString> {
        if (args.size() < count) return message;
        return std::nullopt;
    };
    if (name == u"devices") return DevicesJob{};
    if (name == u"mirror") return readMirror(args);
    if (name == u"transcribe") {
        if (auto m = needs(2, QStringLiteral("transcribe needs a file"))) return std::unexpected(*m);
        return TranscribeJob{args.at(1), locale()};
    }
    if (name == u"transcribe-stream") return TranscribeStreamJob{locale()};
    if (name == u"speech-model") return SpeechModelJob{flag(QStringLiteral("--install"), args), locale()};
    if (name == u"frames") return readFrames(args);
    if (name == u"audio") {
        if (auto m = needs(3, QStringLiteral("audio needs MOVIE OUT.wav"))) return std::unexpected(*m);
        return AudioJob{args.at(1), args.at(2)};
    }
    if (name == u"shrink") return readShrink(args);
    if (name == u"export") {
        if (auto m = needs(2, QStringLiteral("export needs PLAN.json"))) return std::unexpected(*m);
        return ExportJob{args.at(1)};
    }
    if (name == u"probe") {
        if (auto m = needs(2, QStringLiteral("probe needs MOVIE"))) return std::unexpected(*m);
        return ProbeJob{args.at(1)};
    }
    if (name == u"permissions") return PermissionsJob{};
    if (name == u"sck-probe") {
        std::optional<double> watch;
        if (const auto value = option(QStringLiteral("--watch"), args)) watch = CommandLine::readSeconds(*value);
        return ScreenProbeJob{watch};
    }
    if (name == u"qr") {
        const QString message = QStringLiteral("qr needs a text argument");
        if (args.size() < 2) return std::unexpected(message);
        // A missing argument and a text that yields no picture end in the same message.
        auto picture = renderQR(args.at(1));
        if (!picture) return std::unexpected(message);
        return QRJob{*picture};
    }
    return std::unexpected(CommandLine::usageMessage);
}

} // namespace

std::expected<Job, QString> readJob(const QStringList& arguments) {
    if (arguments.isEmpty()) return std::unexpected(CommandLine::usageMessage);
    return readJobAfterName(arguments.front(), arguments);
}

// The names stand in the order of the alternatives in Job, since the variant's index selects one:
// ProbeJob is alternative 9 and gives `probe`. The assertion compares only the counts, so a
// reordering of the variant must be repeated here by hand.
QString subcommandName(const Job& job) {
    static const char* const names[] = {"devices", "mirror", "transcribe", "transcribe-stream", "speech-model",
                                        "frames",  "audio",  "shrink",     "export",            "probe",
                                        "permissions", "sck-probe", "qr"};
    static_assert(std::size(names) == std::variant_size_v<Job>);
    return QString::fromLatin1(names[job.index()]);
}

} // namespace pennet
