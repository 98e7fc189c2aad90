/*
 * Holds two copies of the first connected mouse's profiles, one as read and one as edited, and
 * moves data between them and the device. reload() fills both, setDraft() changes the edited one,
 * apply() writes it to the mouse and on success copies it into the read one, and revert() copies
 * the other way. Device work runs on a worker; each start raises m_operation and hands the new
 * number to its completion, which returns early if the number has moved on. Profile numbers start
 * at 1 and list indexes at 0. Profile names live in the configuration, not on the device.
 */
#include "Halden/Settings/Mouse/MousePaneModel.h"

#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/WorkerTask.h"

#include <cmath>

namespace {

using Loaded = Result<std::pair<int, QList<MouseProfileSettings>>, MouseDeviceError>;
using Written = Result<void, MouseDeviceError>;

// Clamping before scaling keeps the rounded value within 0 to 255, so the narrowing to quint8
// cannot wrap. 0.5 gives 127.5, which lround takes to 128.
quint8 channel(double value) { return quint8(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

} // namespace

MousePaneModel::MousePaneModel(ConfigManager& configManager, ConnectedMice& mice, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_configManager(configManager), m_mice(mice), m_pool(pool) {
    // Only notes which mouse is present. A mouse already connected now is read when reload() is
    // called, because deviceListChanged() will find the same object and skip the read.
    m_observedDevice = device();
    connect(&m_mice, &ConnectedMice::changed, this, &MousePaneModel::deviceListChanged);
    connect(&m_configManager, &ConfigManager::configChanged, this, &MousePaneModel::changed);
}

std::shared_ptr<MouseDevice> MousePaneModel::device() const {
    return m_mice.devices().isEmpty() ? nullptr : m_mice.devices().first();
}

MouseCapabilities MousePaneModel::capabilities() const {
    const auto d = device();
    return d ? d->capabilities() : MouseCapabilities{};
}

// Every change of the first device object (plugged in, unplugged, re-plugged as a new object) reads again.
void MousePaneModel::deviceListChanged() {
    const std::shared_ptr<MouseDevice> now = device();
    // Compares ownership, not addresses: two pointers belong to the same object when neither
    // orders before the other. This still works once the observed mouse has been destroyed, where
    // lock() would return null and look just like "no mouse before".
    const bool same = !m_observedDevice.owner_before(now) && !now.owner_before(m_observedDevice);
    if (!same) {
        m_observedDevice = now;
        reload();
        return;
    }
    // The first mouse is the same object, so the loaded profiles and any unsaved drafts stay.
    Q_EMIT changed();
}

bool MousePaneModel::isLoaded() const {
    const auto d = device();
    // While a newly connected mouse is being read, the lists still hold the former mouse's
    // profiles; the id check keeps those from passing as loaded. A read that returned a different
    // number of profiles than the mouse reports also counts as not loaded.
    return d && m_loadedDeviceId == d->id() && d->capabilities().profileCount == m_drafts.size();
}

std::optional<MouseProfileSettings> MousePaneModel::draft(int profile) const {
    // Before a successful read the list is empty, so every profile number gives nullopt.
    if (profile < 1 || profile > m_drafts.size()) return std::nullopt;
    return m_drafts[profile - 1];
}

std::optional<MouseProfileSettings> MousePaneModel::stored(int profile) const {
    if (profile < 1 || profile > m_saved.size()) return std::nullopt;
    return m_saved[profile - 1];
}

bool MousePaneModel::hasUnsavedChanges() const {
    const auto d = device();
    if (!d || m_loadedDeviceId != d->id()) return false;
    const auto edited = draft(m_selectedProfile);
    const auto original = stored(m_selectedProfile);
    return edited && original && *edited != *original;
}

int MousePaneModel::tabCount() const { return std::max(capabilities().profileCount, 1); }

QString MousePaneModel::tabLabel(int profile) const {
    const auto d = device();
    const std::optional<QString> stored =
        d ? m_configManager.config().mouse.name(MouseProfileRef{d->id(), profile}) : std::nullopt;
    // The name is put in last, so a name that itself contains "%1" is not taken for a placeholder.
    QString label = stored ? QStringLiteral("%1 \u00B7 %2").arg(profile).arg(*stored) : QStringLiteral("Profile %1").arg(profile);
    if (m_activeProfile == profile) label += QStringLiteral(" \u25CF");
    return label;
}

void MousePaneModel::setSelectedProfile(int profile) {
    // The number is not checked against the profile count; draft() and stored() return nullopt for
    // one that has no data, and a successful reload() moves an out-of-range selection.
    if (profile == m_selectedProfile) return;
    m_selectedProfile = profile;
    Q_EMIT changed();
}

void MousePaneModel::setDraft(int profile, const MouseProfileSettings& settings) {
    if (profile < 1 || profile > m_drafts.size()) return;
    // An equal value emits nothing, so a view that writes back what it was just shown does not
    // start another round of changed().
    if (m_drafts[profile - 1] == settings) return;
    m_drafts[profile - 1] = settings;
    Q_EMIT changed();
}

QString MousePaneModel::name(int profile) const {
    const auto d = device();
    if (!d) return {};
    const QStringList names = m_configManager.config().mouse.profileNames.value(d->id());
    // The stored list can be shorter than the profile count, in which case the name is empty.
    return profile >= 1 && profile <= names.size() ? names[profile - 1] : QString();
}

void MousePaneModel::setName(int profile, const QString& text) {
    const auto d = device();
    if (!d || profile < 1) return;
    const QString id = d->id();
    // The larger of the two keeps the index below in range. With 5 profiles and no names yet,
    // naming profile 3 pads the list to 5 and writes index 2; naming profile 7 would pad it to 7.
    const int count = std::max(d->capabilities().profileCount, profile);
    m_configManager.updateConfig([&](HaldenConfig& config) {
        QStringList names = config.mouse.profileNames.value(id);
        while (names.size() < count) names.append(QString());
        names[profile - 1] = text;
        config.mouse.profileNames.insert(id, names);
    });
}

// Leaves the selected profile alone and emits nothing; the caller sends changed() once the rest of
// the state is set too.
void MousePaneModel::clearLoaded() {
    m_loadedDeviceId.reset();
    m_saved.clear();
    m_drafts.clear();
    m_activeProfile.reset();
}

void MousePaneModel::reload() {
    // Raised before the check for a mouse, so that unplugging also makes the result of a running
    // operation stale.
    const int token = ++m_operation;
    const auto d = device();
    // An open left-button question refers to a draft that this read is about to replace.
    m_confirmLeftButton = false;
    if (!d) {
        clearLoaded();
        m_busyMessage.reset();
        m_errorMessage.reset();
        Q_EMIT changed();
        return;
    }
    m_busyMessage = QStringLiteral("Reading %1\u2026").arg(d->displayName());
    m_errorMessage.reset();
    Q_EMIT changed();
    // The first function runs on the worker and touches only the device, none of the model's
    // members. Its copy of the shared pointer keeps the device object alive if the mouse is
    // unplugged meanwhile.
    runOnWorker<Loaded>(
        this,
        [d]() -> Loaded {
            const auto active = d->currentProfile();
            if (!active) return failure(active.error());
            const auto profiles = d->readProfiles();
            if (!profiles) return failure(profiles.error());
            return std::pair{*active, *profiles};
        },
        [this, token, d](Loaded loaded) {
            // A stale result must return before it clears the busy message, which by now belongs
            // to the newer operation.
            if (token != m_operation) return;
            m_busyMessage.reset();
            if (!loaded) {
                clearLoaded();
                m_errorMessage = loaded.error().description();
            } else {
                m_loadedDeviceId = d->id();
                // Both copies start equal, so nothing counts as unsaved. Edits made while the read
                // was running are replaced.
                m_saved = m_drafts = loaded->second;
                m_activeProfile = loaded->first;
                // The selection survives a reload while it is in range: on a mouse with 3
                // profiles, 2 stays selected, but 5 falls back to the active profile.
                if (m_selectedProfile < 1 || m_selectedProfile > std::max(d->capabilities().profileCount, 1))
                    m_selectedProfile = loaded->first;
            }
            Q_EMIT changed();
        },
        m_pool);
}

void MousePaneModel::makeActive(int profile) {
    const auto d = device();
    if (!d) return;
    const int token = ++m_operation;
    m_busyMessage = QStringLiteral("Switching to Profile %1\u2026").arg(profile);
    m_errorMessage.reset();
    Q_EMIT changed();
    runOnWorker<Written>(
        this, [d, profile] { return d->selectProfile(profile); },
        [this, token, profile](Written written) {
            if (token != m_operation) return;
            m_busyMessage.reset();
            // The active mark moves only after the mouse has accepted the switch; on failure it
            // stays on the former profile. Drafts are not touched either way.
            if (written) m_activeProfile = profile;
            else m_errorMessage = written.error().description();
            Q_EMIT changed();
        },
        m_pool);
}

void MousePaneModel::requestApply() {
    const QStringList names = capabilities().buttonNames;
    // indexOf() gives -1 when no button has this name; the lower bound turns that into 0, the
    // first button.
    const int index = std::max(int(names.indexOf(QStringLiteral("Left Button"))), 0);
    const auto original = stored(m_selectedProfile);
    const auto edited = draft(m_selectedProfile);
    const auto at = [index](const std::optional<MouseProfileSettings>& p) -> std::optional<MouseButtonAction> {
        // Also covers a profile without any buttons, where even index 0 would be out of range.
        if (!p || index >= p->buttons.size()) return std::nullopt;
        return p->buttons[index];
    };
    const MouseButtonAction left(MouseButtonAction::Kind::leftClick);
    // Asks only when the stored profile still has the left click here and the draft does not. A
    // profile that already lacked it is applied without a question, and an empty optional never
    // equals a value, so a missing stored copy does not ask.
    if (at(original) == left && at(edited) != left) {
        // Nothing is sent yet. The flag stays up until apply(), cancelLeftButton() or reload()
        // lowers it.
        m_confirmLeftButton = true;
        Q_EMIT changed();
        return;
    }
    apply();
}

void MousePaneModel::cancelLeftButton() {
    m_confirmLeftButton = false;
    Q_EMIT changed();
}

void MousePaneModel::apply() {
    // Lowered first, so calling apply() is also the "yes" to the left-button question.
    m_confirmLeftButton = false;
    const auto d = device();
    const int profile = m_selectedProfile;
    const auto edited = draft(profile);
    if (!d || !edited) {
        // There is nothing to write, but the flag may just have changed, so views still need the
        // signal.
        Q_EMIT changed();
        return;
    }
    const int token = ++m_operation;
    m_busyMessage = QStringLiteral("Applying Profile %1\u2026").arg(profile);
    m_errorMessage.reset();
    Q_EMIT changed();
    // A copy fixed at the start. The draft can be edited while the write runs; on success this
    // copy becomes the stored one, and the later edits still show as unsaved.
    const MouseProfileSettings written = *edited;
    runOnWorker<Written>(
        this, [d, written, profile] { return d->apply(written, profile); },
        [this, token, profile, written](Written result) {
            if (token != m_operation) return;
            m_busyMessage.reset();
            if (result) {
                if (profile <= m_saved.size()) m_saved[profile - 1] = written;
            } else {
                m_errorMessage = result.error().description();
                // The mouse's state is unknown after a failed restore: read it again (drafts dropped).
                if (result.error().kind() == MouseDeviceError::Kind::restoreFailed) {
                    reload();
                    // reload() has started its own operation and sent changed() itself.
                    return;
                }
            }
            Q_EMIT changed();
        },
        m_pool);
}

void MousePaneModel::revert() {
    const auto original = stored(m_selectedProfile);
    if (!original || m_selectedProfile > m_drafts.size()) return;
    m_drafts[m_selectedProfile - 1] = *original;
    Q_EMIT changed();
}

QList<int> MousePaneModel::rates(const MouseCapabilities& capabilities, int current) {
    QList<int> list = capabilities.pollingRates;
    // A list that already has the current rate keeps the mouse's own order. Otherwise 125, 500,
    // 1000 with a current 250 becomes 125, 250, 500, 1000.
    if (list.contains(current)) return list;
    list.append(current);
    std::sort(list.begin(), list.end());
    return list;
}

QList<MouseLightingEffect> MousePaneModel::effects(const MouseCapabilities& capabilities, MouseLightingEffect current) {
    QList<MouseLightingEffect> list = capabilities.lightingEffects;
    if (!list.contains(current)) list.append(current);
    return list;
}

QColor MousePaneModel::color(const MouseLighting& lighting) { return QColor(lighting.red, lighting.green, lighting.blue); }

MouseLighting MousePaneModel::withColor(MouseLighting lighting, const QColor& color) {
    const QColor rgb = color.toRgb();
    // An invalid colour, such as QColorDialog returns on Cancel, leaves the lighting as it was.
    if (!rgb.isValid()) return lighting;
    lighting.red = channel(rgb.redF());
    lighting.green = channel(rgb.greenF());
    lighting.blue = channel(rgb.blueF());
    return lighting;
}

QString MousePaneModel::effectLabel(MouseLightingEffect effect) {
    // Without a default case, compilers can warn when an effect is added and not named here.
    switch (effect) {
    case MouseLightingEffect::off: return QStringLiteral("Off");
    case MouseLightingEffect::steady: return QStringLiteral("Steady");
    case MouseLightingEffect::breathing: return QStringLiteral("Breathing");
    case MouseLightingEffect::flashing: return QStringLiteral("Flashing");
    case MouseLightingEffect::wave: return QStringLiteral("Wave");
    case MouseLightingEffect::rainbow: return QStringLiteral("Rainbow");
    }
    return {};
}
