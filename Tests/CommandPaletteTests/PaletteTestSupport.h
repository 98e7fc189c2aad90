/*
 * Gives the palette tests a view model whose configuration and clock the test controls, with
 * helpers to make items and to read the ids of the results. A changed configuration counts only
 * after reconfigure().
 */
#pragma once

#include "CommandPalette/PaletteViewModel.h"

#include <memory>

// A view model over a configuration the test owns, with its own clock and no files unless given.
struct PaletteFixture {
    HaldenConfig config;
    double now = 1'700'000'000.0;
    std::unique_ptr<PaletteViewModel> model;

    // Both callbacks capture this, so a fixture must not be moved. Web sites a default
    // configuration may hold are cleared, so results come only from what a test adds.
    explicit PaletteFixture(const QString& historyPath = {}, const QString& frecencyPath = {}) {
        config.webSearch.sites.clear();
        auto tracker = std::make_unique<FrecencyTracker>(frecencyPath, [this] { return now; });
        model = std::make_unique<PaletteViewModel>([this] { return config; }, std::move(tracker), historyPath);
    }
    void reconfigure() { model->refreshConfig(); }
    void use(const QString& id, int times = 1) {
        for (int i = 0; i < times; ++i) model->frecencyTracker().recordUsage(id);
    }
};

inline CommandItem paletteItem(const QString& id, const QString& title, CommandItem::Category category = CommandItem::Category::command,
                               const QString& moduleId = QStringLiteral("test")) {
    CommandItem item;
    item.id = id;
    item.title = title;
    item.category = category;
    item.moduleId = moduleId;
    item.actionId = QStringLiteral("run.") + id;
    return item;
}

inline QStringList resultIds(const PaletteViewModel& model) {
    QStringList ids;
    for (const CommandItem& item : model.results()) ids.append(item.id);
    return ids;
}
