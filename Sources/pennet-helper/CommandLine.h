#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <variant>

namespace pennet {

// Reading the command line: options by name, integers and seconds as the helper reads them.
namespace CommandLine {

inline const QString usageMessage = QStringLiteral(
    "usage: pennet-helper devices|mirror|transcribe|transcribe-stream|speech-model|frames|audio|probe|export|shrink|"
    "permissions|sck-probe|qr \u2026");
inline const QString framesMessage = QStringLiteral("frames needs MOVIE --out-dir DIR (--every MS | --at MS,MS\u2026)");

// The element after the first occurrence of `name`; absent when the name is missing or is the last element.
std::optional<QString> option(const QString& name, const QStringList& arguments);
bool flag(const QString& name, const QStringList& arguments);

// An optional sign and one or more ASCII digits, nothing else, within signed 64 bits.
std::optional<qint64> readInteger(const QString& text);
// Comma-separated integers: empty and unreadable pieces are dropped, the rest keep their order.
QList<qint64> readIntegerList(const QString& text);
// A number as strtod reads it in the C locale: the whole text, no leading white space, within a double's range.
std::optional<double> readSeconds(const QString& text);

} // namespace CommandLine

struct MicrophoneChoice {
    QString id;
    QString name;
    bool operator==(const MicrophoneChoice&) const = default;
};

struct DevicesJob {};
struct MirrorJob {
    std::optional<QString> output;
    bool previewOnly = false;
    bool hiddenPreview = false;
    std::optional<QString> deviceID;
    std::optional<MicrophoneChoice> microphone;
    bool narration = true;
};
struct TranscribeJob {
    QString file;
    std::optional<QString> preferred;
};
struct TranscribeStreamJob {
    std::optional<QString> preferred;
};
struct SpeechModelJob {
    bool install = false;
    std::optional<QString> preferred;
};
struct FramesJob {
    QString movie;
    QString outDir;
    std::optional<qint64> everyMs;
    std::optional<QList<qint64>> atMs;
    qint64 maxEdge = 0;
};
struct AudioJob {
    QString movie;
    QString wav;
};
struct ShrinkJob {
    QString movie;
    QString out;
    qint64 maxEdge = 1600;
    qint64 bitRate = 2500000;
};
struct ExportJob {
    QString plan;
};
struct ProbeJob {
    QString movie;
};
struct PermissionsJob {};
struct ScreenProbeJob {
    std::optional<double> watch;
};
struct QRJob {
    QString picture; // drawn while checking: a text without a picture is an argument error
};

using Job = std::variant<DevicesJob, MirrorJob, TranscribeJob, TranscribeStreamJob, SpeechModelJob, FramesJob, AudioJob,
                         ShrinkJob, ExportJob, ProbeJob, PermissionsJob, ScreenProbeJob, QRJob>;

// The subcommand and its arguments after every check; the failure is the message for standard error.
std::expected<Job, QString> readJob(const QStringList& arguments);

// The subcommand's own name, as typed.
QString subcommandName(const Job& job);

} // namespace pennet
