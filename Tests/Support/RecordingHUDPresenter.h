#pragma once

#include "HaldenCore/HUD/HaldenHUD.h"

#include <QStringList>

// Records what the heads-up display presents; installs itself on the shared display while it lives.
class RecordingHUDPresenter : public HUDPresenter {
public:
    explicit RecordingHUDPresenter(HaldenHUD& hud = HaldenHUD::shared()) : m_hud(hud) { m_hud.setPresenter(this); }
    ~RecordingHUDPresenter() override { m_hud.setPresenter(nullptr); }

    void present(const HaldenHUDState& state) override {
        messages.append(state.message());
        spinning.append(state.isSpinning());
        visible = true;
    }
    void hide() override {
        visible = false;
        ++hides;
    }

    QStringList messages;
    QList<bool> spinning;
    bool visible = false;
    int hides = 0;

private:
    HaldenHUD& m_hud;
};
