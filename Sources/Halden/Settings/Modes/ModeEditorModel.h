#pragma once

#include "Halden/Settings/Modes/KanataLayerNames.h"
#include "HaldenCore/Sections/ModesConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

// The mode editor's working copy and its rules. Nothing reaches the configuration before `saved()` is handed on.
class ModeEditorModel {
public:
    ModeEditorModel(AppMode mode, bool isNew);

    const AppMode& mode() const { return m_mode; }
    bool isNew() const { return m_isNew; }
    QString title() const; // "Add Mode" or "Edit Mode"
    // A new mode's page puts the keyboard focus on the name field.
    bool focusesName() const { return m_isNew; }
    // Save needs a name that is more than white space.
    bool canSave() const;

    void setName(const QString& name) { m_mode.name = name; }
    void setKanataLayer(const std::optional<QString>& layer) { m_mode.kanataLayer = layer; }
    void setMouseProfile(const std::optional<MouseProfileRef>& profile) { m_mode.mouseProfile = profile; }
    // The installed-app picker's choice: appended with a fresh id unless a rule already names this desktop id
    // (with or without ".desktop"); rules without an id never block. Returns whether a rule was added.
    bool pickInstalledApp(const QString& name, const QString& bundleId);
    // A running-app menu entry, appended as it comes.
    void appendApp(const ModeApp& app) { m_mode.apps.append(app); }
    // Removes every rule with this id.
    void removeApp(QUuid id);
    // What the row's path field stores: the typed text, an empty one included.
    void setPathContains(const QUuid& id, const QString& text);

    // The working copy with its name and set path texts trimmed; an emptied path stays an empty text.
    AppMode saved() const;

    // The layer choices after "None": the stored layer first when the file's names lack it, then the names
    // (none unless they are loaded).
    QStringList layerOptions(const KanataLayerNames::State& state) const;
    // A choice reads as the bare name only when the loaded names hold it; otherwise " (Not Found)" follows.
    static QString layerLabel(const QString& layer, const KanataLayerNames::State& state);
    static QString layerFooter(const KanataLayerNames::State& state);
    // Under the mouse profile picker: a hint while no supported mouse is connected.
    static std::optional<QString> mouseFooter(bool hasMice);

    // Tabs and the Unicode space separators at both ends; line breaks stay.
    static QString trimmed(const QString& text);

    static constexpr auto appsFooter = "Apps without a desktop entry, like Minecraft: Java Edition, match by part of their "
                                       "program's path, e.g. /minecraft/runtime/.";
    static constexpr auto namePlaceholder = "e.g. Gaming";
    static constexpr auto pathPlaceholder = "/minecraft/runtime/";

private:
    AppMode m_mode;
    bool m_isNew;
};
