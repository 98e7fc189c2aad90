#pragma once

#include <QString>

// The error every platform interface reports when the machine cannot do what was asked.
struct PlatformError {
    enum class Kind {
        notAvailable,     // this system has no such facility
        permissionDenied, // the facility exists but refused
        failed,           // the facility tried and failed
        timedOut,
    };

    Kind kind = Kind::failed;
    QString feature; // what was asked for, for people ("Global shortcuts")
    QString detail;  // optional extra text from the backend

    static PlatformError notAvailable(const QString& feature, const QString& detail = {}) {
        return {Kind::notAvailable, feature, detail};
    }
    static PlatformError failed(const QString& feature, const QString& detail = {}) {
        return {Kind::failed, feature, detail};
    }

    QString description() const;
    bool operator==(const PlatformError&) const = default;
};

