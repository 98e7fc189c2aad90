#pragma once

#include "CommandPalette/PaletteSubView.h"

#include <QString>

// A repository's actions, opened by Tab on its row: its rows with their Ctrl+N badges; Tab or Escape goes back
// to the repositories.
class GitHubRepositoryActions : public PaletteSubView {
public:
    GitHubRepositoryActions(QString repository, QList<CommandItem> rows)
        : m_repository(std::move(repository)), m_rows(std::move(rows)) {}
    const QString& repository() const { return m_repository; }

    std::optional<QList<CommandItem>> rows() const override { return m_rows; }
    bool closesOnTab() const override { return true; }
    PaletteSubViewWidget* makeWidget(const PaletteSubViewHost& host, QWidget* parent) override;

private:
    QString m_repository;
    QList<CommandItem> m_rows;
};

// The commit message of "Git Commit & Push" on the clone at `path`, asked for when its row runs; Return commits
// and pushes, an empty message keeps the view open.
class GitHubCommitMessage : public PaletteSubView {
public:
    static inline const QString placeholder = QStringLiteral("Commit message");
    static inline const QString footer = QStringLiteral("↵ commit & push  •  esc back");
    // "github.commit.<path>" opens the view; "github.commit.<path>\n<message>" commits.
    static inline const QString actionPrefix = QStringLiteral("github.commit.");

    explicit GitHubCommitMessage(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    QString message;

    bool hasField() const override { return true; }
    bool returnKey(const PaletteSubViewHost& host) override;
    PaletteSubViewWidget* makeWidget(const PaletteSubViewHost& host, QWidget* parent) override;

private:
    QString m_path;
};
