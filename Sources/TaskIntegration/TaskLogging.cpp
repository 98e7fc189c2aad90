/*
 * Defines one logging category each for the store, the API server, the sync and the module.
 */
#include "TaskIntegration/TaskLogging.h"

Q_LOGGING_CATEGORY(lcTaskStore, "com.quorlin.TaskIntegration.Store")
Q_LOGGING_CATEGORY(lcTaskAPI, "com.quorlin.TaskIntegration.TaskAPIServer")
Q_LOGGING_CATEGORY(lcVarnelSync, "com.quorlin.TaskIntegration.VarnelSync")
Q_LOGGING_CATEGORY(lcTaskModule, "com.quorlin.TaskIntegration.TaskIntegrationModule")
