/*
 * Answers a mirroring request with a single error event, written as a JSON line, and returns.
 */
#include "pennet-helper/Mirror.h"

#include "pennet-helper/Output.h"

namespace pennet::Mirror {

void run(const MirrorJob&) {
    emit(QJsonObject{{QStringLiteral("event"), QStringLiteral("error")},
                     {QStringLiteral("message"), QStringLiteral("iPhone screen mirroring is not available on this system.")}});
}

} // namespace pennet::Mirror
