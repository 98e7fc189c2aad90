#pragma once

#include <QString>

#include <optional>

// One line under an Espanso card that says how the last change went.
struct EspansoStatus {
    QString text;
    bool isError = false;
    bool operator==(const EspansoStatus&) const = default;
};

// Owners raise the generation for every status a late confirmation must not overwrite.
struct EspansoStatusSlot {
    std::optional<EspansoStatus> status;
    int generation = 0;

    void report(const QString& text, bool isError) {
        ++generation;
        status = EspansoStatus{text, isError};
    }
    // A confirmation starts: "Saving…", and the generation its outcome belongs to.
    int beginConfirmation() {
        report(QStringLiteral("Saving\u2026"), false);
        return generation;
    }
    // The outcome shows only when nothing newer was reported meanwhile.
    bool finishConfirmation(int startedAt, const EspansoStatus& outcome) {
        if (generation != startedAt) return false;
        status = outcome;
        return true;
    }
};
