/*
 * Puts a content view over a PaletteFixture's model and records closings and posted actions for
 * the test to read.
 */
#pragma once

#include "PaletteTestSupport.h"

#include "CommandPalette/PaletteContentView.h"

#include <QCoreApplication>

#include <memory>

// Repeated because handling one event can queue the next.
inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A content view over a fixture's model, recording what it posts and how often it closes.
struct ViewFixture : PaletteFixture {
    QList<QVariantMap> posted;
    int dismissals = 0;
    std::unique_ptr<PaletteContentView> view;

    ViewFixture() {
        PaletteContentView::Environment env;
        env.dismiss = [this] { ++dismissals; };
        env.postExecuted = [this](const QVariantMap& info) { posted.append(info); };
        // Runs the work at once and ignores the delay, so posted actions can be checked right
        // after a key.
        env.afterClosing = [](int, std::function<void()> work) { work(); };
        view = std::make_unique<PaletteContentView>(*model, env);
    }
    QString postedAction(int i = -1) const {
        return posted.isEmpty() ? QString() : posted[i < 0 ? posted.size() - 1 : i].value(QStringLiteral("actionId")).toString();
    }
};
