/*
 * Collects facts about the application and the machine and turns them into the context sent with a
 * submission. systemFacts() reads them from Qt, the build definition and the firmware files, and
 * context() formats them; the overload that takes facts reads nothing from the system itself, so
 * its result depends only on its arguments.
 */
#include "VododoziZer/Device.h"

#include "VododoziZer/TextLimits.h"
#include "VododoziZer/VododoziZer.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>

#ifndef QUORLIN_BUILD_NUMBER
// Without a number from the build the text is empty, which build() reports as none.
#define QUORLIN_BUILD_NUMBER ""
#endif

namespace VododoziZer::Device {

namespace {

QString firstLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // At most 4096 bytes are read, and the text ends at the first NUL, because device tree strings
    // are NUL-terminated.
    QByteArray bytes = file.read(4096);
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).trimmed();
}

std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

QString os() {
    const QString pretty = QSysInfo::prettyProductName();
    // Qt answers "unknown" when it cannot name the system, so that counts as no name.
    if (!pretty.isEmpty() && pretty != QLatin1String("unknown")) return pretty;
    return QStringLiteral("Linux ") + QSysInfo::kernelVersion();
}

QString model() {
    if (QString product = firstLineOf(QStringLiteral("/sys/class/dmi/id/product_name")); !product.isEmpty()) return product;
    return firstLineOf(QStringLiteral("/sys/firmware/devicetree/base/model"));
}

std::optional<QString> build() { return nonEmpty(QStringLiteral(QUORLIN_BUILD_NUMBER)); }

Facts systemFacts() {
    Facts f;
    f.appName = QGuiApplication::applicationDisplayName();
    if (f.appName.isEmpty()) f.appName = QCoreApplication::applicationName();
    f.version = nonEmpty(QCoreApplication::applicationVersion());
    f.build = build();
    f.os = os();
    f.model = model();
    f.bundleId = nonEmpty(QGuiApplication::desktopFileName());
    return f;
}

FeedbackPayload::Context context(const QMap<QString, QString>& extra, const Facts& facts) {
    const QString version = facts.version.value_or(QStringLiteral("?"));
    const QString build = facts.build.value_or(QStringLiteral("?"));
    QMap<QString, QString> app{
        {QStringLiteral("app"), facts.appName}, {QStringLiteral("version"), version}, {QStringLiteral("build"), build},
        {QStringLiteral("os"), facts.os},       {QStringLiteral("device"), facts.model},
    };
    if (facts.bundleId) app.insert(QStringLiteral("bundleId"), *facts.bundleId);
    // Inserting replaces built-in entries. Keys that agree in their first 100 units fall together,
    // and the last in map order wins.
    for (auto it = extra.begin(); it != extra.end(); ++it) app.insert(prefixUTF16(it.key(), 100), prefixUTF16(it.value(), 500));
    const QString agent = QStringLiteral("%1/%2 (%3) VododoziZer/%4 (%5; %6)")
                              .arg(facts.appName, version, build, VododoziZer::version, facts.os, facts.model);
    return {prefixUTF16(agent, 500), app};
}

FeedbackPayload::Context context(const QMap<QString, QString>& extra) { return context(extra, systemFacts()); }

} // namespace VododoziZer::Device
