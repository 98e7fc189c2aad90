#pragma once

#include "AITextProcessingX11Tests/X11Desktop.h"

#include <QTest>

#include <chrono>
#include <future>
#include <thread>

// Alt+Super+, (the settings window's default) as a person presses it: modifiers, the key held a moment, all up.
// The event loop runs meanwhile.
inline void pressSettingsShortcut() {
    constexpr unsigned long superL = 0xffeb, comma = 0x2c;
    auto person = std::async(std::launch::async, [] {
        X11Desktop::fakeKeys({X11Desktop::altL, superL}, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        X11Desktop::fakeKeys({comma}, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        X11Desktop::fakeKeys({comma}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        X11Desktop::fakeKeys({superL, X11Desktop::altL}, false);
    });
    while (person.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) QTest::qWait(10);
}
