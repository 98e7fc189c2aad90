#include "Halden/Coordinator/ModuleHooks.h"

#include "Halden/Coordinator/DictationWiring.h"
#include "Halden/Coordinator/ModesWiring.h"
#include "Halden/Coordinator/DisplayWiring.h"
#include "Halden/Coordinator/RoutineWiring.h"
#include "Halden/Coordinator/WritingToolsWiring.h"

#include <QHash>

namespace ModuleHooksTable {

const ModuleHooks* find(const QString& moduleId) {
    static const QHash<QString, ModuleHooks> table{
        {QStringLiteral("voiceTranscription"), DictationWiring::hooks()},
        {QStringLiteral("modes"), ModesWiring::hooks()},
        {QStringLiteral("betterDisplay"), DisplayWiring::hooks()},
        {QStringLiteral("textCleanup"), WritingToolsWiring::textCleanupHooks()},
        {QStringLiteral("typingSimulator"), WritingToolsWiring::typingSimulatorHooks()},
        {QStringLiteral("routine"), RoutineWiring::hooks()},
    };
    const auto it = table.find(moduleId);
    return it == table.end() ? nullptr : &*it;
}

} // namespace ModuleHooksTable
