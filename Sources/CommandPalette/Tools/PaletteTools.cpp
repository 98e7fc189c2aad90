/*
 * Adapts the calculator, conversion, currency and timer code to the interfaces the palette works
 * with, and installs the adapters on a view model. The calculator and converter adapters hold no
 * state, the currency one watches a service it does not own, and the timer one shares ownership of
 * its module and counts ticks. After installation each timer refresh runs from the module through
 * the adapter's counter to the view model's changed signal.
 */
#include "CommandPalette/Tools/PaletteTools.h"

#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/Tools/CalculatorEngine.h"
#include "CommandPalette/Tools/ConversionEngine.h"
#include "CommandPalette/Tools/CurrencyService.h"
#include "CommandPalette/Tools/TimerModule.h"
#include "CommandPalette/Tools/TimerPaletteMode.h"

#include <QPointer>

namespace {

class EngineCalculator : public PaletteCalculator {
public:
    std::optional<double> evaluateValue(const QString& expression, DecimalSeparatorMode mode,
                                        std::optional<double> answer) override {
        return CalculatorEngine::evaluateValue(expression, mode, answer);
    }
    QString formatResult(double value) override { return CalculatorEngine::formatResult(value); }
};

// Copies the engine's result field by field into the palette's own type, so palette code does not
// depend on the engine's.
class EngineConverter : public PaletteConverter {
public:
    std::optional<Result> evaluate(const QString& text, bool autoDetect) override {
        const auto r = ConversionEngine::evaluate(text, autoDetect);
        if (!r) return std::nullopt;
        return Result{r->value, r->formattedValue, r->unitSymbol, r->unitName, r->display()};
    }
};

class ServiceCurrency : public PaletteCurrency {
public:
    // Keeps a guarded pointer, not ownership: QPointer turns null when the service is destroyed.
    explicit ServiceCurrency(CurrencyService& service) : m_service(&service) {}

    std::optional<Query> parse(const QString& text) override {
        const auto q = CurrencyQuery::parse(text);
        if (!q) return std::nullopt;
        return Query{q->amount, q->from, q->to};
    }
    void rate(const QString& from, const QString& to, std::function<void(const Answer&)> done) override {
        // With the service gone, `done` still runs, at once and with a default answer, so the
        // caller is not left waiting.
        if (!m_service) return done(Answer{});
        m_service->convert(from, to, [done = std::move(done)](const CurrencyService::Answer& a) {
            done(Answer{a.rate, a.ratesDate, a.error});
        });
    }

private:
    QPointer<CurrencyService> m_service;
};

// The module must not be null, since most calls go straight through the pointer; timer() and
// install() check before they build one.
class ModuleTimer : public PaletteTimer {
public:
    explicit ModuleTimer(std::shared_ptr<TimerModule> module) : m_module(std::move(module)) {}

    bool isTimerLikeQuery(const QString& text) override { return TimerModule::isTimerLikeQuery(text); }
    QList<CommandItem> searchItems(const QString& query) override { return m_module->searchItems(query); }
    std::optional<CommandItem> unreadableItem(const QString& query) override { return TimerModule::unreadableItem(query); }
    bool isCountdownRunning() const override { return m_module->isTimerRunning(); }
    bool isStopwatchRunning() const override { return m_module->isStopwatchRunning(); }
    QList<CommandItem> activeItems() const override { return m_module->activeItems(); }
    int tickCount() const override { return m_ticks; }
    void tick() { ++m_ticks; }

private:
    std::shared_ptr<TimerModule> m_module;
    // Only ever grows, by one per refresh, so a changed value shows that a tick has happened.
    int m_ticks = 0;
};

} // namespace

namespace PaletteTools {

std::shared_ptr<PaletteCalculator> calculator() { return std::make_shared<EngineCalculator>(); }
std::shared_ptr<PaletteConverter> converter() { return std::make_shared<EngineConverter>(); }
std::shared_ptr<PaletteCurrency> currency(CurrencyService& service) { return std::make_shared<ServiceCurrency>(service); }
// A null module gives a null adapter, never one that wraps nothing.
std::shared_ptr<PaletteTimer> timer(std::shared_ptr<TimerModule> module) {
    return module ? std::make_shared<ModuleTimer>(std::move(module)) : nullptr;
}

void install(PaletteViewModel& model, std::shared_ptr<TimerModule> timerModule, CurrencyService& service) {
    model.calculator = calculator();
    model.converter = converter();
    model.currency = currency(service);
    // Without a timer module the three services above stay installed and only the timer mode is
    // left out.
    if (!timerModule) return;
    // The mode and the refresh callback must share this one adapter, or the ticks would be counted
    // on an object the mode does not read.
    const auto adapter = std::make_shared<ModuleTimer>(timerModule);
    model.installModeProvider(std::make_shared<TimerPaletteMode>(adapter));
    QPointer<PaletteViewModel> view = &model;
    // The adapter owns the module and the module stores the callback below, so a strong pointer
    // here would form a cycle that keeps both alive.
    const std::weak_ptr<ModuleTimer> ticking = adapter;
    // Replaces any earlier callback, so a timer module refreshes the view model it was installed
    // on last.
    timerModule->onRefreshPalette = [view, ticking] {
        const auto timer = ticking.lock();
        // The module may outlive the view model or the adapter; a late tick then does nothing.
        if (!view || !timer) return;
        // Counted before the signal, so whoever redraws on it already sees the new count.
        timer->tick();
        Q_EMIT view->changed();
    };
}

} // namespace PaletteTools
