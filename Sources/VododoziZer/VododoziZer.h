#pragma once

// The feedback kit's public face: every member forwards to the one shared controller and must be called on the
// main thread. `isAvailable` and `isPresented` are observed through the controller's signals.

#include "VododoziZer/Client.h"
#include "VododoziZer/Strings.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace VododoziZer {

inline const QString version = QStringLiteral("0.3.0");

// What the host gives the kit; every field is optional.
struct FeedbackOptions {
    // The route name of the screen about to be frozen; none (or no operation) names it after the window.
    std::function<std::optional<QString>()> screen;
    // Extra entries of every submission's app context.
    std::function<QMap<QString, QString>()> context;
    // Fixes the language of the kit's texts.
    std::optional<FeedbackLocale> locale;
};

// Replaces the client and options: pending work is cancelled, the overlay closes without keeping its marks, the
// server configuration is dropped and fetched again when a client is given.
void configure(std::optional<FeedbackClient> client, FeedbackOptions options = {});
// The last configuration fetched for the current client allows submitting.
bool isAvailable();
// Fetches the configuration now and answers whether submitting is allowed (false without a client, on a failure,
// and when `configure` ran meanwhile).
void canSubmit(std::function<void(bool)> done);
// Shows the marking overlay over a Quorlin window (a follow-up to a pull request when a number is given); true when
// it shows after the call, false without a client or a window that can be marked.
bool present(std::optional<qint64> followUpOf = std::nullopt);
// Hides the overlay and keeps the marks, the note and the follow-up target for the next `present`.
void dismiss();
bool isPresented();

} // namespace VododoziZer
