#pragma once

#include "VododoziZer/Protocol.h"

#include <QMap>
#include <QString>

#include <optional>

// Where a submission comes from: the application, its version and build, the system and the machine.
namespace VododoziZer::Device {

struct Facts {
    QString appName;
    std::optional<QString> version; // none: "?"
    std::optional<QString> build;   // none: "?"
    QString os;
    QString model;                  // empty when unknown
    std::optional<QString> bundleId; // the desktop file name; none leaves the key out
};

// "Debian GNU/Linux 12 (bookworm)", else "Linux " and the kernel version.
QString os();
// The machine's product name from the firmware tables, else the device tree's model; empty when neither reads.
QString model();
// The build number this program was built with: the commit of a build from a git checkout, else none.
std::optional<QString> build();
// The facts of this process, read anew on every call.
Facts systemFacts();

// The context of one submission: the built-in entries, then the extra ones (keys cut to 100 and values to 500
// UTF-16 units, replacing built-ins of the same key), and the user agent (cut to 500 units), which keeps the
// built-in version and build.
FeedbackPayload::Context context(const QMap<QString, QString>& extra, const Facts& facts);
FeedbackPayload::Context context(const QMap<QString, QString>& extra);

} // namespace VododoziZer::Device
