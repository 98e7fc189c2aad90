#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QList>
#include <QString>

// What the error panel shows for a failure, and the models it offers to retry with.
struct AIErrorContent {
    QString title;
    QString message;
    QString icon; // a symbol name
    bool offersOpenSettings = false;
    bool offersRetry = false;
    bool operator==(const AIErrorContent&) const = default;
};

struct AIModelOption {
    QString id; // "<provider id>|<model>"
    QString providerName;
    QString model;
    QString providerID;
    bool operator==(const AIModelOption&) const = default;
};

namespace AIErrorContents {

AIErrorContent forFailure(const AIFailure& failure);
// "HTTP 404: {"error":{"message":"m"}}" reads "HTTP 404 — m"; anything else stays as it is.
QString parseAPIErrorMessage(const QString& text);
// Every model of every active entry, in configuration order (the failing one included).
QList<AIModelOption> modelOptions(const AIProcessingConfig& config);

} // namespace AIErrorContents
