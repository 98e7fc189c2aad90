#pragma once

#include "Halden/Settings/Voice/OndelSoundSet.h"
#include "Halden/Settings/Voice/OndelSoundsModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QAbstractButton>

#include <memory>

class CueSound;
class OndelEngineStore;
class OndelSliderRow;
class OndelSoundPreview;
class QNChoiceList;
class QNSettingsToggle;
class QVBoxLayout;
class QVariantAnimation;

// A round play button that fills with the accent colour while its set's preview sounds.
class SoundPlayButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 28;
    explicit SoundPlayButton(const QString& name, QWidget* parent = nullptr);
    bool isPlaying() const { return m_playing; }
    void setPlaying(bool playing);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_playing = false;
    bool m_hovering = false;
    qreal m_fill = 0; // 0 idle, 1 playing
    QVariantAnimation* m_animation;
};

// "Sounds": the engine's cues on or off, their volume (heard as the start cue) and the sound set, picked by ear.
// Writes go to the engine one after the other, in the order they were made, also after the page has closed.
class OndelSoundsPage : public QNSheetView {
    Q_OBJECT
public:
    // Null `sound`: the registry's.
    explicit OndelSoundsPage(OndelEngineStore& store, std::shared_ptr<CueSound> sound = {},
                             OndelSoundPreview* preview = nullptr, QWidget* parent = nullptr);
    ~OndelSoundsPage() override;

    OndelSoundPreview& preview() const { return *m_preview; }
    OndelSoundsController& controller() { return m_controller; }
    QNSettingsToggle* effectsToggle() const { return m_effects; }
    QWidget* volumeBlock() const { return m_volumeBlock; }
    OndelSliderRow* volumeRow() const { return m_volume; }
    QNChoiceList* sets() const { return m_sets; }
    QList<SoundPlayButton*> playButtons() const { return m_playButtons; }
    void sync();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildVolume();

    OndelEngineStore& m_store;
    OndelSoundPreview* m_preview;
    OndelSoundsController m_controller;
    QNSettingsToggle* m_effects;
    QWidget* m_volumeBlock;
    QVBoxLayout* m_volumeLayout;
    OndelSliderRow* m_volume = nullptr;
    int m_volumeRevision = -1;
    QNChoiceList* m_sets;
    QList<SoundPlayButton*> m_playButtons;
};
