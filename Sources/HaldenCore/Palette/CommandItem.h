/*
 * Holds the data of a palette row and the table that ties each category to its text. Rows are
 * plain values filled field by field; systemRow() does this for the system category, and an
 * optional field left alone means the row has no such detail.
 */
#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One entry of the command palette; identified by `id` alone (deliberately no equality).
struct CommandItem {
    enum class Category { app, command, window, clipboard, ai, file, web, system };

    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> iconSystemName;
    std::optional<QString> iconBundleId;
    std::optional<QString> iconImagePath;
    std::optional<QByteArray> imagePreview;
    Category category = Category::command;
    std::optional<QString> shortcutHint;
    QString moduleId;
    QString actionId;
    std::optional<QString> filePath;
    std::optional<QMap<QString, QString>> detailMetadata;
    std::optional<QString> alias;
    std::optional<QString> webSearchTrigger;
    QStringList keywords;
    std::optional<QString> alternateActionId;

    // A row of the system category that `moduleId` answers with `actionId`.
    static CommandItem systemRow(const QString& id, const QString& title, const QString& subtitle, const QString& icon,
                                 const QString& moduleId, const QString& actionId) {
        // Fields not set here keep their defaults, so the row has no alias, shortcut hint or
        // keywords. The subtitle counts as present even when the text given is empty.
        CommandItem item;
        item.id = id;
        item.title = title;
        item.subtitle = subtitle;
        item.iconSystemName = icon;
        item.category = Category::system;
        item.moduleId = moduleId;
        item.actionId = actionId;
        return item;
    }
};

template <> struct Json::EnumTraits<CommandItem::Category> {
    using C = CommandItem::Category;
    static constexpr std::string_view name = "Category";
    // The size is part of the type: a new category needs its pair here and a higher count. A count
    // raised without a pair would compile and leave an entry with an empty text.
    static constexpr std::array<std::pair<C, std::string_view>, 8> cases{{
        {C::app, "app"}, {C::command, "command"}, {C::window, "window"}, {C::clipboard, "clipboard"},
        {C::ai, "ai"}, {C::file, "file"}, {C::web, "web"}, {C::system, "system"},
    }};
};
