#pragma once

// What the palette asks of the modules of other libraries (palette tools, file search, integrations). Each is
// optional: the view model shows nothing for a service that is not installed. Main thread unless told.

#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Sections/DecimalSeparatorMode.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The calculator of the palette tools.
class PaletteCalculator {
public:
    virtual ~PaletteCalculator() = default;
    // None when the text is no valid expression; `answer` is the value of the answer variable.
    virtual std::optional<double> evaluateValue(const QString& expression, DecimalSeparatorMode mode,
                                                std::optional<double> answer) = 0;
    // The text shown after "= " and copied by "calculator.copy.".
    virtual QString formatResult(double value) = 0;
};

// Unit conversion of the palette tools.
class PaletteConverter {
public:
    struct Result {
        double value = 0;
        QString formattedValue;
        QString unitSymbol;
        QString unitName;
        QString display; // shown after "= "
    };
    virtual ~PaletteConverter() = default;
    virtual std::optional<Result> evaluate(const QString& text, bool autoDetect) = 0;
};

// Currency rates of the palette tools.
class PaletteCurrency {
public:
    struct Query {
        double amount = 0;
        QString from;
        QString to;
    };
    struct Answer {
        std::optional<double> rate;
        std::optional<QDate> ratesDate; // set when the rate comes from older rates because loading failed
        std::optional<QString> error;   // why the rates could not be loaded
    };
    virtual ~PaletteCurrency() = default;
    // None when the text is not a currency conversion.
    virtual std::optional<Query> parse(const QString& text) = 0;
    // Calls `done` on the main thread with the rate or why there is none; served from a cache or one shared fetch.
    virtual void rate(const QString& from, const QString& to, std::function<void(const Answer&)> done) = 0;
};

// One hit of the file-name index.
struct FileIndexHit {
    QString path;
    int score = 0;
    bool isFolder = false;
};

// The file-name index and the file searcher of the file search.
class PaletteFileSearch {
public:
    virtual ~PaletteFileSearch() = default;
    // Any thread: hits best first; every space-separated token must match the name.
    virtual QList<FileIndexHit> searchIndex(const QString& query, const std::optional<QSet<QString>>& extensions,
                                            int limit) = 0;
    // Cancels running queries, then delivers file items (possibly several times) through `setOnResults`.
    virtual void search(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep) = 0;
    virtual void cancelAll() = 0;
    virtual void loadRecentItems(const std::optional<QSet<QString>>& extensions,
                                 std::function<void(QList<CommandItem>)> completion) = 0;
    virtual void setOnResults(std::function<void(QList<CommandItem>)> onResults) = 0;
    virtual void rebuildIndex() = 0;
};

// File actions of the file search (key commands of file rows).
class PaletteFileActions {
public:
    struct App {
        QString name;
        QString desktopId;
        QString iconName;
    };
    virtual ~PaletteFileActions() = default;
    virtual QList<App> compatibleApps(const QString& path) = 0;
    virtual void openWith(const QString& path, const QString& desktopId) = 0;
    virtual void quickLook(const QString& path) = 0;
    virtual void copyFile(const QString& path) = 0;
    virtual void openInTerminal(const QString& path) = 0;
    // The terminal openInTerminal would open, by name; none when there is none to open.
    virtual std::optional<QString> terminalName() { return std::nullopt; }
    virtual void showInfo(const QString& path) = 0;
    // Shows the item selected in the file manager.
    virtual void reveal(const QString& path) = 0;
    virtual std::optional<QString> duplicate(const QString& path) = 0;
    virtual bool moveToTrash(const QString& path) = 0;
    virtual void moveTo(const QString& path) = 0;
    virtual void copyTo(const QString& path) = 0;
    virtual void removeFromIndex(const QString& path) = 0;
    virtual void insertIntoIndex(const QString& path) = 0;
};

// One message of the palette's AI chat.
struct AIChatMessage {
    QString id;   // a new UUID per message
    QString role; // "user" or "assistant"
    QString content;
    AIChatMessage(const QString& role, const QString& content);
};

// Answers one chat turn: the whole transcript in, the answer text or an error text out, on the main thread.
using PaletteChatFunction = std::function<void(const QList<AIChatMessage>& transcript,
                                          std::function<void(std::optional<QString> answer, QString error)> done)>;
