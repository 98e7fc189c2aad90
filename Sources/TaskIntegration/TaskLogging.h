#pragma once

#include <QLoggingCategory>

// Log categories of the task list ("com.quorlin.TaskIntegration.<Type>").
Q_DECLARE_LOGGING_CATEGORY(lcTaskStore)
Q_DECLARE_LOGGING_CATEGORY(lcTaskAPI)
Q_DECLARE_LOGGING_CATEGORY(lcVarnelSync)
Q_DECLARE_LOGGING_CATEGORY(lcTaskModule)
