#include "Halden/Coordinator/ModuleHooks.h"

#include "Halden/Coordinator/DictationWiring.h"
#include "Halden/Coordinator/ModesWiring.h"
#include "Halden/Coordinator/DisplayWiring.h"

#include <QHash>

namespace ModuleHooksTable {

const ModuleHooks* find(const QString& moduleId) {
    static const QHash<QString, ModuleHooks> table{
        {QStringLiteral("voiceTranscription"), DictationWiring::hooks()},
        {QStringLiteral("modes"), ModesWiring::hooks()},
        {QStringLiteral("betterDisplay"), DisplayWiring::hooks()},
    };
    const auto it = table.find(moduleId);
    return it == table.end() ? nullptr : &*it;
}

} // namespace ModuleHooksTable
