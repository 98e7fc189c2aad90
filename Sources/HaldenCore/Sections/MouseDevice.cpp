/*
 * Hashes the mouse model's value types and words its errors for the user. A profile's hash builds
 * on those of its stages, lighting and buttons. The hashes use the same data that operator==
 * compares, so equal values hash equally, as hashed containers require.
 */
#include "HaldenCore/Sections/MouseDevice.h"

#include <QHashFunctions>

size_t qHash(MouseButtonAction action, size_t seed) {
    // The kind keeps equal payloads apart: key(4) feeds in its kind, 4 and 0, unknown(4) its kind,
    // 0 and 4.
    return qHashMulti(seed, int(action.kind()), action.usage(), action.raw());
}

size_t qHash(const MouseDPIStage& stage, size_t seed) { return qHashMulti(seed, stage.enabled, stage.x, stage.y); }

size_t qHash(const MouseLighting& lighting, size_t seed) {
    return qHashMulti(seed, int(lighting.effect), lighting.red, lighting.green, lighting.blue);
}

size_t qHash(const MouseProfileSettings& settings, size_t seed) {
    return qHashMulti(seed, qHashRange(settings.dpiStages.begin(), settings.dpiStages.end()), settings.activeDPIStage,
                      settings.pollingRate, settings.lighting,
                      qHashRange(settings.buttons.begin(), settings.buttons.end()));
}

QString MouseDeviceError::description() const {
    switch (m_kind) {
    case Kind::invalidProfile: return QStringLiteral("The mouse has no profile %1.").arg(m_profile);
    case Kind::unsupportedValue: return QStringLiteral("The mouse doesn't support ") + m_text + QLatin1Char('.');
    case Kind::unexpectedResponse:
        return QStringLiteral("The mouse gave an unexpected answer (") + m_text + QStringLiteral("). Keep it still and try again.");
    case Kind::writeFailed:
        // The text promises a completed rollback, so a driver may report writeFailed only after
        // restoring the old settings; otherwise restoreFailed applies.
        return QStringLiteral("Couldn't change the mouse: ") + m_text + QStringLiteral(". Its previous settings were restored.");
    case Kind::restoreFailed:
        return QStringLiteral("Couldn't change the mouse, and restoring its previous settings failed: ") + m_text + QLatin1Char('.');
    case Kind::notConnected: return QStringLiteral("The mouse isn't connected.");
    }
    return {};
}
