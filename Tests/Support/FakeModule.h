/*
 * Stands in for a feature module whose results the test sets through public fields. Modules given
 * the same log append to one list, so the order of calls across them can be checked. Asking for
 * palette items is not logged.
 */
#pragma once

#include "HaldenCore/Palette/HaldenModule.h"

#include <QStringList>

#include <memory>

// A feature module that records what is asked of it into a log shared by several modules
// ("activate:<id>", "deactivate:<id>", "shortcuts:<id>", "handle:<id>:<action>").
class FakeModule : public HaldenModuleBase {
public:
    // The log must not be null, since the logging methods dereference it unchecked.
    FakeModule(QString id, QString displayName, std::shared_ptr<QStringList> log, bool enabled = true)
        : m_id(std::move(id)), m_displayName(std::move(displayName)), m_log(std::move(log)) {
        setEnabled(enabled);
    }

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    // Logged before the callback runs, so entries the callback causes come after this one.
    void activate() override { m_log->append(QStringLiteral("activate:") + m_id); if (onActivate) onActivate(); }
    void deactivate() override { m_log->append(QStringLiteral("deactivate:") + m_id); if (onDeactivate) onDeactivate(); }
    QList<ShortcutBinding> registerShortcuts() override {
        m_log->append(QStringLiteral("shortcuts:") + m_id);
        return bindings;
    }
    QList<CommandItem> commandPaletteItems() override { return items; }
    void handleShortcut(const QString& id) override { m_log->append(QStringLiteral("handle:") + m_id + QLatin1Char(':') + id); }

    // Returned as they stand at each call, so a test may change them in between.
    QList<ShortcutBinding> bindings;
    QList<CommandItem> items;
    std::function<void()> onActivate;
    std::function<void()> onDeactivate;

private:
    QString m_id;
    QString m_displayName;
    std::shared_ptr<QStringList> m_log;
};
