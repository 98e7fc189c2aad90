#pragma once

#include <QList>
#include <QString>

// The feature modules the coordinator runs, in activation order.
namespace ModuleTable {

enum class EnabledSource {
    section,  // the `enabled` flag of `section` in the configuration
    keepsOwn, // not set by the coordinator: the module's own construction (enabled) holds
    always,   // switched on whatever the configuration says
};

struct Row {
    QString id;
    QString displayName;
    EnabledSource enabledSource = EnabledSource::section;
    QString section; // configuration key of the module's section when enabledSource is section
};

// The 23 modules in activation order (the coordinator's `modules` order).
const QList<Row>& rows();
// The same modules in creation order: the dictation module is created right after the display module.
QList<Row> creationOrder();
// The row of a module id; nullptr for an unknown id.
const Row* row(const QString& id);

} // namespace ModuleTable
