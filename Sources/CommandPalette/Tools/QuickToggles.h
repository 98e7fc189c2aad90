#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"
#include "Platform/SystemSwitches.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QThreadPool;

// The eight system switches the palette flips: their entry texts and icons for a state (on, off, unknown), the
// settings pane each belongs to, and reading and setting them through the platform's switches.
using QuickToggle = SystemSwitch;

namespace QuickToggles {

const QList<QuickToggle>& allCases();
QString rawValue(QuickToggle toggle);
std::optional<QuickToggle> fromRawValue(const QString& raw);

QString title(QuickToggle toggle, std::optional<bool> isOn);
QString stateText(QuickToggle toggle, std::optional<bool> isOn);
QString iconSystemName(QuickToggle toggle, std::optional<bool> isOn);
std::optional<QString> settingsTarget(QuickToggle toggle);

// Blocking; run on `queue()` only. An unreadable switch is none.
std::optional<bool> read(QuickToggle toggle, SystemSwitches& switches);
// Blocking; done when a read afterwards gives the wanted state. A switch this system lacks answers
// `notAvailable`; any other failure, or another state afterwards, answers `failed`. Bluetooth is read again every
// 0.2 s, at most 15 times, until it reaches the wanted state.
Result<void, PlatformError> set(QuickToggle toggle, bool on, SystemSwitches& switches,
                                const std::function<void(int ms)>& sleep = {});

// The serial toggle queue ("com.quorlin.quick-toggles"): one thread, jobs in order.
QThreadPool& queue();

} // namespace QuickToggles
