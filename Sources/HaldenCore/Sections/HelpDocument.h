#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An example input of a help section.
struct HelpExample {
    std::optional<QString> label; // what the example means
    QString value;                // the example as the user would type it

    HelpExample(QString value, std::optional<QString> label = std::nullopt)
        : label(std::move(label)), value(std::move(value)) {}
    bool operator==(const HelpExample&) const = default;
};

// One titled paragraph with optional bullets and examples.
struct HelpSection {
    QString title;
    QString body;
    QStringList bullets;
    QList<HelpExample> examples;

    HelpSection(QString title, QString body, QStringList bullets = {}, QList<HelpExample> examples = {})
        : title(std::move(title)), body(std::move(body)), bullets(std::move(bullets)), examples(std::move(examples)) {}
    bool operator==(const HelpSection&) const = default;
};

// The built-in help of one settings page; each section gives its own (`help()`), built once and handed out as a
// copy. The texts that name keys, files, commands, typed phrases or limits are those the features implement; keep
// them in step with the features.
struct HelpDocument {
    QString id;
    QString title;
    QString summary;
    QList<HelpSection> sections;

    bool operator==(const HelpDocument&) const = default;
};
