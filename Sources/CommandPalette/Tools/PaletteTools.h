#pragma once

#include "CommandPalette/PaletteServices.h"

#include <memory>

class CurrencyService;
class PaletteTimer;
class PaletteViewModel;
class TimerModule;

// The tools as the palette core asks for them: its calculator, unit conversion, currency rates and timer.
namespace PaletteTools {

std::shared_ptr<PaletteCalculator> calculator();
std::shared_ptr<PaletteConverter> converter();
std::shared_ptr<PaletteCurrency> currency(CurrencyService& service);
std::shared_ptr<PaletteTimer> timer(std::shared_ptr<TimerModule> module);

// Installs the calculator, conversion and rates on the view model, and the timer as its filter mode (which also
// offers the general search its suggestions); `timer` may be null. Each tick of the timer counts on the installed
// mode and redraws the palette, so the running-timer rows count down.
void install(PaletteViewModel& model, std::shared_ptr<TimerModule> timer, CurrencyService& service);

} // namespace PaletteTools
