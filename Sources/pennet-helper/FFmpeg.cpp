#include "pennet-helper/FFmpeg.h"

namespace pennet::ffmpeg {

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return QStringLiteral("Error %1").arg(code);
    return QString::fromUtf8(text);
}

} // namespace pennet::ffmpeg
