/*
 * The fakes answer from public fields that a test fills in, and keep what they were asked in other
 * public fields. Currency rates and file results are not delivered by the call that asks for them:
 * the callback is stored, and the test invokes it when the answer should arrive. Calls a test has
 * no use for do nothing or return an empty result.
 */
#pragma once

// Fakes of the services the palette asks other libraries for; header-only, for tests that link CommandPalette (and,
// for the timer's, its tools).

#include "CommandPalette/PaletteServices.h"
#include "CommandPalette/Tools/TimerPaletteMode.h"

#include <QStringList>

#include <utility>

// Evaluates "a+b" and plain numbers; records what was asked.
class FakeCalculator : public PaletteCalculator {
public:
    QStringList asked;
    std::optional<double> evaluateValue(const QString& expression, DecimalSeparatorMode, std::optional<double> answer) override {
        // The text is kept as it was passed in, before trimming and before ANS is replaced.
        asked.append(expression);
        QString e = expression.trimmed();
        if (answer) e.replace(QStringLiteral("ANS"), QString::number(*answer));
        const QStringList parts = e.split(QLatin1Char('+'));
        double sum = 0;
        for (const QString& p : parts) {
            bool ok = false;
            sum += p.trimmed().toDouble(&ok);
            // One bad part rejects the whole expression: "2+3" sums to 5, but "2+" splits into "2"
            // and an empty text, which is no number.
            if (!ok) return std::nullopt;
        }
        return parts.size() > 1 || e == QStringLiteral("ANS") ? std::optional(sum) : std::nullopt;
    }
    // QString::number keeps six significant digits by default, so 1234567 comes out as
    // "1.23457e+06".
    QString formatResult(double value) override { return QString::number(value); }
};

// Answers the rate it was told to, when told to.
class FakeCurrency : public PaletteCurrency {
public:
    // Empty until rate() is called, and a later call replaces it, so only the newest request can
    // be answered.
    std::function<void(const Answer&)> pending;
    std::optional<Query> parse(const QString& text) override {
        const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Exactly four words with a lowercase "to" are accepted: "10 usd to eur" becomes 10, "USD"
        // and "EUR". An amount that is not a number still parses, as 0.
        if (w.size() != 4 || w[2] != QLatin1String("to")) return std::nullopt;
        return Query{w[0].toDouble(), w[1].toUpper(), w[3].toUpper()};
    }
    void rate(const QString&, const QString&, std::function<void(const Answer&)> done) override { pending = std::move(done); }
};

// Timer suggestions for queries starting with a digit.
class FakeTimer : public PaletteTimer {
public:
    bool countdown = false;
    bool stopwatch = false;
    // Only the first character counts, so "5 apples" is timer-like and " 5" is not.
    bool isTimerLikeQuery(const QString& text) override { return !text.isEmpty() && text[0].isDigit(); }
    QList<CommandItem> searchItems(const QString& query) override {
        QList<CommandItem> items;
        for (const char* unit : {"m", "s", "h"}) {
            CommandItem i;
            // Query "5" yields the ids timer.5m, timer.5s and timer.5h, while all three items
            // share the action id timer.start.5.
            i.id = QStringLiteral("timer.") + query + QLatin1String(unit);
            i.title = QStringLiteral("Timer ") + query + QLatin1String(unit);
            i.moduleId = QStringLiteral("timer");
            i.actionId = QStringLiteral("timer.start.") + query;
            items.append(i);
        }
        return items;
    }
    std::optional<CommandItem> unreadableItem(const QString&) override { return std::nullopt; }
    bool isCountdownRunning() const override { return countdown; }
    bool isStopwatchRunning() const override { return stopwatch; }
    // Set by the test; searchItems() and the running flags do not change it.
    QList<CommandItem> active;
    QList<CommandItem> activeItems() const override { return active; }
    int ticks = 0;
    int tickCount() const override { return ticks; }
};

// A file searcher whose answers the test delivers by hand.
class FakeFileSearch : public PaletteFileSearch {
public:
    struct Search {
        QString query;
        bool deep;
    };
    QList<Search> searches;
    QList<FileIndexHit> indexHits;
    int cancels = 0;
    // Calling this hands results to whoever registered through setOnResults(); it is empty before
    // that.
    std::function<void(QList<CommandItem>)> onResults;
    std::function<void(QList<CommandItem>)> recentCompletion;

    QList<FileIndexHit> searchIndex(const QString&, const std::optional<QSet<QString>>&, int limit) override {
        // The query and the filter are ignored, so the test must supply hits that already fit. A
        // limit above the number of hits returns them all.
        return indexHits.mid(0, limit);
    }
    // The search is only noted down, with its deep flag, so a test can check the order of shallow
    // and deep passes before it delivers anything.
    void search(const QString& query, const std::optional<QSet<QString>>&, bool deep) override { searches.append({query, deep}); }
    void cancelAll() override { ++cancels; }
    void loadRecentItems(const std::optional<QSet<QString>>&, std::function<void(QList<CommandItem>)> completion) override {
        // Only the latest completion is kept; an earlier one that was not called is dropped.
        recentCompletion = std::move(completion);
    }
    void setOnResults(std::function<void(QList<CommandItem>)> callback) override { onResults = std::move(callback); }
    void rebuildIndex() override {}
};

// File actions that offer the applications they were told and record what was asked of them.
class FakeFileActions : public PaletteFileActions {
public:
    QList<App> apps;
    QList<std::pair<QString, QString>> openedWith; // (path, desktop id)
    // The same applications are offered for every path.
    QList<App> compatibleApps(const QString&) override { return apps; }
    void openWith(const QString& path, const QString& desktopId) override { openedWith.append({path, desktopId}); }
    void quickLook(const QString&) override {}
    void copyFile(const QString&) override {}
    void openInTerminal(const QString&) override {}
    std::optional<QString> terminal; // the terminal's name; none: no terminal to open
    std::optional<QString> terminalName() override { return terminal; }
    void showInfo(const QString&) override {}
    QStringList revealed;
    void reveal(const QString& path) override { revealed.append(path); }
    // Nothing on disk is touched: duplicating yields no path and moving to the trash reports
    // false, so callers take their unsuccessful branch.
    std::optional<QString> duplicate(const QString&) override { return std::nullopt; }
    bool moveToTrash(const QString&) override { return false; }
    void moveTo(const QString&) override {}
    void copyTo(const QString&) override {}
    void removeFromIndex(const QString&) override {}
    void insertIntoIndex(const QString&) override {}
};
