#pragma once

#include "HaldenCore/Palette/ModuleRow.h"

#include <QList>
#include <QString>

// The feature modules the coordinator runs, one row each, in activation order.
namespace ModuleTable {

using Row = ModuleRow;
using EnabledSource = ModuleRow::EnabledSource;

// The 23 modules in activation order (the coordinator's `modules` order).
const QList<Row>& rows();
// The same modules in creation order: the dictation module is created right after the display module.
QList<Row> creationOrder();
// The row of a module id; nullptr for an unknown id.
const Row* row(const QString& id);

} // namespace ModuleTable
