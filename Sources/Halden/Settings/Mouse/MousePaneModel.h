#pragma once

#include "HaldenCore/Sections/MouseConfig.h"
#include "HaldenCore/Sections/MouseDevice.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ConfigManager;
class ConnectedMice;
class QThreadPool;

// The Mouse pane's state without widgets: the first connected mouse's profiles as read (`saved`) and as edited
// (`drafts`), the active and the selected profile, the running device operation and the last error. Device calls
// run on a worker; a result is applied only while `operation` still has the value it started with, so the newest
// operation wins and a result for a mouse that is gone changes nothing. Main thread.
class MousePaneModel : public QObject {
    Q_OBJECT
public:
    MousePaneModel(ConfigManager& configManager, ConnectedMice& mice, QThreadPool* pool = nullptr, QObject* parent = nullptr);

    // The first connected mouse, or none.
    std::shared_ptr<MouseDevice> device() const;
    MouseCapabilities capabilities() const;

    const std::optional<QString>& loadedDeviceId() const { return m_loadedDeviceId; }
    const QList<MouseProfileSettings>& saved() const { return m_saved; }
    const QList<MouseProfileSettings>& drafts() const { return m_drafts; }
    const std::optional<int>& activeProfile() const { return m_activeProfile; }
    int selectedProfile() const { return m_selectedProfile; }
    const std::optional<QString>& busyMessage() const { return m_busyMessage; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool confirmLeftButton() const { return m_confirmLeftButton; }
    int operation() const { return m_operation; }

    bool isBusy() const { return m_busyMessage.has_value(); }
    // The device's profiles are read and match its profile count.
    bool isLoaded() const;
    // The selected profile's draft differs from its stored copy.
    bool hasUnsavedChanges() const;
    // The profile tabs: 1 to the profile count (at least one).
    int tabCount() const;
    // "Profile 2", "3 · Work", with " ●" on the active profile.
    QString tabLabel(int profile) const;
    std::optional<MouseProfileSettings> draft(int profile) const;
    std::optional<MouseProfileSettings> stored(int profile) const;

    void setSelectedProfile(int profile);
    // Writes the draft of a profile that has one; any other write is ignored.
    void setDraft(int profile, const MouseProfileSettings& settings);
    // The stored name of a profile, as stored (untrimmed); empty without one.
    QString name(int profile) const;
    // Stores the name at once (the list padded with empty names to the profile count).
    void setName(int profile, const QString& text);

    void reload();
    void makeActive(int profile);
    // Applies the selected draft, or asks first when it takes left clicking off the left button.
    void requestApply();
    // Writes the selected draft to the mouse.
    void apply();
    // The left-button question's Cancel.
    void cancelLeftButton();
    // Puts the selected profile's stored copy back over its draft.
    void revert();

    // The polling rates offered: the mouse's, with an unknown current one sorted in.
    static QList<int> rates(const MouseCapabilities& capabilities, int current);
    // The effects offered: the mouse's, with an unknown current one at the end.
    static QList<MouseLightingEffect> effects(const MouseCapabilities& capabilities, MouseLightingEffect current);
    static QColor color(const MouseLighting& lighting);
    // Each channel clamped to 0...1, times 255, rounded.
    static MouseLighting withColor(MouseLighting lighting, const QColor& color);
    // "Off", "Steady", ...
    static QString effectLabel(MouseLightingEffect effect);

Q_SIGNALS:
    void changed();

private:
    void deviceListChanged();
    void clearLoaded();

    ConfigManager& m_configManager;
    ConnectedMice& m_mice;
    QThreadPool* m_pool;
    std::weak_ptr<MouseDevice> m_observedDevice; // the first device object last seen (its identity)
    std::optional<QString> m_loadedDeviceId;
    QList<MouseProfileSettings> m_saved;
    QList<MouseProfileSettings> m_drafts;
    std::optional<int> m_activeProfile;
    int m_selectedProfile = 1;
    std::optional<QString> m_busyMessage;
    std::optional<QString> m_errorMessage;
    bool m_confirmLeftButton = false;
    int m_operation = 0;
};
