#pragma once

#include "CommandPalette/FilterMode.h"
#include "CommandPalette/FrecencyTracker.h"
#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/GeneralScan.h"
#include "CommandPalette/PaletteItemTexts.h"
#include "CommandPalette/PaletteModeProvider.h"
#include "CommandPalette/PaletteServices.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class PaletteSubView;

// The palette's view model: turns typed text into a filter mode and a ranked result list, keeps the selection,
// the query history and the sub-views (folder explorer, Open With, AI chat, the modes' own views). Commands, apps,
// clipboard, files, web and AI are its own modes; the others are filled by the mode providers installed on it. The views
// redraw on `changed()`. Main thread only; asynchronous answers come back here and are dropped when outdated.
class PaletteViewModel : public QObject {
    Q_OBJECT
public:
    using ConfigSource = std::function<HaldenConfig()>;
    using RankedEntry = std::pair<CommandItem, ScoreTuple>;

    static constexpr int generalResultCap = 8;
    static constexpr int fileSearchDelayMs = 150;
    static constexpr int autoDeepSearchDelayMs = 450;
    static constexpr int historyLimit = 100;

    // Standard: the shared configuration, the standard frecency and history files.
    PaletteViewModel(QObject* parent = nullptr);
    // Tests and tools: their own configuration source, tracker and history file (empty: none).
    PaletteViewModel(ConfigSource config, std::unique_ptr<FrecencyTracker> tracker, const QString& historyPath,
                     QObject* parent = nullptr);
    ~PaletteViewModel() override;

    // --- state read by the views --------------------------------------------------------------------------------
    QString searchText() const { return m_searchText; }
    const QList<CommandItem>& results() const { return m_results; }
    // While the list is empty after a search: the line that says why (nothing matches, nothing set up, a failed
    // fetch). None while there are rows, while an answer is still to come, and for the empty palette.
    std::optional<QString> emptyResultsLine() const;
    int selectedIndex() const { return m_selectedIndex; }
    std::optional<FilterMode> activeFilterMode() const { return m_activeFilterMode; }
    std::optional<CustomFileTypeFilter> activeCustomFileFilter() const { return m_activeCustomFileFilter; }
    std::optional<ClipboardTypeFilter> activeClipboardFilter() const { return m_activeClipboardFilter; }
    std::optional<WebSearchSite> activeWebSite() const { return m_activeWebSite; }
    bool isFileSearchIdle() const { return m_isFileSearchIdle; }
    bool isDeepFileSearchMode() const { return m_isDeepFileSearchMode; }
    bool isClipboardSearchIdle() const { return m_isClipboardSearchIdle; }
    bool isWebSearchIdle() const { return m_isWebSearchIdle; }
    bool showFileDetails = true;
    bool showClipboardDetails = true;
    bool showShortcutHelp = false;
    int focusTrigger = 0;
    int textFieldRevision = 0;
    std::optional<QString> folderScopePath() const { return m_folderScopePath; }
    QStringList folderScopeStack() const { return m_folderScopeStack; }
    QString folderScopeQuery() const { return m_folderScopeQuery; }
    QString folderScopeBreadcrumb() const;
    QSet<int> multiSelectedIndices() const { return m_multiSelectedIndices; }
    QStringList commandHistory() const { return m_commandHistory; }
    int historyIndex() const { return m_historyIndex; }
    bool isAIChatMode() const { return m_isAIChatMode; }
    const QList<AIChatMessage>& aiChatHistory() const { return m_aiChatHistory; }
    bool isAIChatLoading() const { return m_isAIChatLoading; }
    std::optional<QString> aiChatError() const { return m_aiChatError; }
    static inline const QString noAIProviderMessage = QStringLiteral("No AI provider configured.");
    // The chat failed because no provider is set up: the chat offers the way to AI Processing.
    bool aiChatNeedsProvider() const { return m_aiChatNeedsProvider; }
    QList<ScoreTuple> fuzzyExplorerScores() const { return m_fuzzyExplorerScores; }
    std::optional<QString> openWithFilePath() const { return m_openWithFilePath; }
    QString openWithSearch;
    QList<PaletteFileActions::App> openWithApps() const { return m_openWithApps; }
    int openWithSelectedIndex = 0;
    std::optional<double> calculatorAnswer;

    std::optional<CommandItem> selectedItem() const;
    bool isMultiSelectActive() const { return !m_multiSelectedIndices.isEmpty(); }
    bool isFolderScoped() const { return m_folderScopePath.has_value(); }
    bool hasOpenSubView() const;
    QString queryText() const;
    bool isFuzzyExplorerMode() const;
    QList<CommandItem> allSelectedItems() const;
    const QList<CommandItem>& allItems() const { return m_allItems; }
    FrecencyTracker& frecencyTracker() { return *m_frecency; }
    int frecency(const QString& itemId) const { return m_frecency->score(itemId); }
    const HaldenConfig& config() const { return m_config; }

    // --- providers installed by the coordinator and the palette module ------------------------------------------
    std::function<std::optional<CommandItem>(const QString& text)> taskCreationItemProvider;
    std::function<std::optional<QByteArray>(const QString& entryId)> fullImageDataProvider;
    std::function<void()> onRefreshItems;
    // Whether a global shortcut reading as the hint is registered now; unset, every hint is taken as live.
    std::function<bool(const QString& hint)> isShortcutRegistered;
    PaletteChatFunction aiChatProvider;
    std::shared_ptr<PaletteCalculator> calculator;
    std::shared_ptr<PaletteConverter> converter;
    std::shared_ptr<PaletteCurrency> currency;
    std::shared_ptr<PaletteFileActions> fileActions;
    void setFileSearch(std::shared_ptr<PaletteFileSearch> fileSearch);
    // The provider of its mode, replacing one installed before.
    void installModeProvider(std::shared_ptr<PaletteModeProvider> provider);
    PaletteModeProvider* modeProvider(FilterMode mode) const;
    // Every installed provider, in the modes' order.
    QList<PaletteModeProvider*> modeProviders() const;
    PaletteFileSearch* fileSearch() const { return m_fileSearch.get(); }

    // --- query engine ------------------------------------------------------------------------------------------
    void handleSearchInput(const QString& text);
    void setSearchText(const QString& text); // runs the query engine on every assignment
    void setActiveFilterMode(std::optional<FilterMode> mode);
    void updateResults();
    // Taken by value: a list no one else holds (the gathered one) loses its dead hints in place.
    void setItems(QList<CommandItem> items);
    // The one rule for every row's key hint: shown only while its key is registered, so that no hint names a key
    // that would reach the focused program instead.
    std::optional<QString> shownHint(const std::optional<QString>& hint) const;
    // Re-reads the configuration (the palette module does this on opening, the owner on changes).
    void refreshConfig();
    void setConfigForTesting(const HaldenConfig& config) { m_config = config; }

    static std::pair<bool, QString> parseDeepFileSearchQuery(const QString& text);
    std::pair<std::optional<CustomFileTypeFilter>, QString> parseFileFilter(const QString& text) const;
    std::pair<std::optional<ClipboardTypeFilter>, QString> parseClipboardFilter(const QString& text) const;
    std::pair<std::optional<WebSearchSite>, QString> parseWebSiteFilter(const QString& text) const;

    // Scoring helpers.
    std::optional<int> matchScore(const FuzzyMatcher::PreparedQuery& query, const CommandItem& item) const;
    // False only when no text of the item holds the query's characters in order (it cannot match).
    static bool canMatchItem(const FuzzyMatcher::PreparedQuery& query, const CommandItem& item);
    static std::optional<int> tokenisedScore(const QString& lowercasedCandidate, const QList<FuzzyMatcher::PreparedQuery>& tokens);
    int clipboardAgePenalty(const CommandItem& item) const;
    void applyGeneralResults(QList<RankedEntry> entries, int resultCap);
    QList<RankedEntry> scoredFileItems(const QList<FileIndexHit>& hits, const QList<FuzzyMatcher::PreparedQuery>& tokens) const;
    bool resultsMatchById(const QList<CommandItem>& items) const;
    QHash<QString, ScoreTuple> explorerScoresById() const { return m_explorerScoresById; }

    // --- selection, history and sub-modes ----------------------------------------------------------------------
    // Back to an empty query in no mode; says nothing when nothing changed since the last reset (the same
    // configuration, no change told meanwhile), so that the views keep what they drew.
    void reset();
    void moveSelection(int delta);
    void setSelectedIndex(int index);
    std::optional<CommandItem> executeSelected();
    void toggleMultiSelect(int index);
    void rangeSelect(int index);
    void clearMultiSelect();
    bool isMultiSelected(int index) const { return m_multiSelectedIndices.contains(index); }
    std::optional<std::pair<QString, QString>> executeMultiSelected();
    void recordHistory(const QString& query);
    enum class HistoryDirection { older, newer };
    void navigateHistory(HistoryDirection direction);
    void exitFilterMode();
    void drillIntoFolder(const QString& path);
    void exitFolderScope();
    void loadFolderContents();
    void enterOpenWith(const QString& path);
    void exitOpenWith();
    QList<PaletteFileActions::App> filteredOpenWithApps() const;
    // The views the modes open over the search (see PaletteSubView), the top one shown. A view with rows puts
    // them in the results, the first selected; while any is open, typing runs no query.
    void openSubView(std::shared_ptr<PaletteSubView> view);
    // Closes the top view; the results of one that listed rows go back to those of the view below, else to the
    // query's.
    void closeSubView();
    PaletteSubView* subView() const;
    // Grows whenever a view opens or closes.
    quint64 subViewRevision() const { return m_subViewRevision; }
    bool subViewListsRows() const;
    // A row about to run, offered to the modes (one may open a view of its own instead); true when one took it.
    bool modeTakesRun(const CommandItem& row);
    void enterAIChatMode(const QString& query);
    void exitAIChatMode();
    void refreshFileSearch();
    void refreshClipboardItems();
    // Runs `work` after `delayMs` unless reset() comes first (actions on other windows after closing).
    void schedulePendingWindowCommand(int delayMs, std::function<void()> work);

    // --- search-field completion -------------------------------------------------------------------------------
    QString searchPlaceholder() const;
    std::optional<QString> autocompleteText() const;
    void tabAutocomplete();
    // Enters `mode` with `text` in the field, focused.
    void enterMode(FilterMode mode, const QString& text);
    bool acceptCalculatorAnswer();

    // History file: loaded at construction (in the background), saved after each recorded query.
    QString historyPath() const { return m_historyPath; }
    static QString standardHistoryPath();
    void waitForHistoryLoad();

Q_SIGNALS:
    void changed();

private:
    void applySelectionKey();
    void resetSearchState();
    void emptyPaletteResults();
    void buildGeneralResults(const QString& q);
    // The best general-search rows among the module items, ranked: from a kept ranking, the kept candidates of a
    // query this one extends, or a scan of every item.
    std::vector<GeneralScanMemory::Ranked> rankedGeneralItems(const FuzzyMatcher::PreparedQuery& prepared, const QString& normalisedQuery);
    void buildModeResults(FilterMode mode, const QString& q);
    // The score tuple of allItems[index] with the fuzzy score `fuzzy` (none: no match); `text`: its lower-cased
    // texts, when they are ready.
    // With `text` (the item's lower-cased texts, of a clipboard row or not as `clipboard` says) the item itself is
    // read only for a clipboard row.
    std::optional<ScoreTuple> scoreGeneralItem(int index, std::optional<int> fuzzy, const QString& normalisedQuery,
                                               const PaletteItemText* text = nullptr, bool clipboard = false) const;
    // The items' lower-cased texts once a worker has made them for the current list; null until then.
    std::shared_ptr<const PaletteItemTable> readyItemTexts();
    // The frecency score of allItems[index], kept per item until the list or the uses change.
    int itemFrecency(int index) const;
    // Looks up every item's uses now, so that later reads from several threads change nothing.
    void prepareFrecencies() const;
    void buildCommandMode(const QString& q);
    void buildAppMode(const QString& q);
    void buildAIMode(const QString& q);
    void buildClipboardMode(const QString& q);
    void buildFileMode(const QString& q);
    void buildWebMode(const QString& q);
    void buildProviderMode(PaletteModeProvider& provider, const QString& q);
    void applyModeAnswer(const PaletteModeAnswer& answer, bool first, const std::optional<QString>& selectedBefore,
                         const QString& query);
    void setResults(const QList<CommandItem>& items, bool selectFirst = true);
    void annotateExplorerScores();

    // Asynchronous searches.
    void scheduleFileSearch(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep);
    void scheduleAutoDeepFallbackIfNeeded(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep);
    void onFileSearchResults(const QList<CommandItem>& items);
    void loadRecentFiles(const std::optional<QSet<QString>>& extensions);
    void startGeneralFileSearch(const QString& t, const QList<RankedEntry>& entries);
    void triggerCurrencyConversion(const QString& t);
    static QList<CommandItem> currencyRows(const PaletteCurrency::Answer& answer, const QString& query, double amount,
                                           const QString& to);
    void cancelFileSearchWork();
    QHash<QString, ScoreTuple> fileExplorerScores(const QList<CommandItem>& items) const;

    void loadHistory();
    void saveHistory();

    ConfigSource m_configSource;
    HaldenConfig m_config;
    // What the reset state shows depends on: the changes told (their number), the items, their uses and the
    // configuration; as they were right after the last reset, if nothing else was told meanwhile.
    struct RestState {
        quint64 changes = 0, items = 0, frecency = 0;
        HaldenConfig config;
        bool operator==(const RestState&) const = default;
    };
    RestState restState() const { return {m_changes, m_itemsGeneration, m_frecencyGeneration, m_config}; }
    quint64 m_changes = 0;
    std::optional<RestState> m_atRest;
    std::unique_ptr<FrecencyTracker> m_frecency;
    std::shared_ptr<PaletteFileSearch> m_fileSearch;
    QString m_historyPath;

    QString m_searchText;
    QList<CommandItem> m_results;
    QString m_emptyLine; // what emptyResultsLine() says once the rows are empty; set by each build
    int m_selectedIndex = 0;
    std::optional<FilterMode> m_activeFilterMode;
    std::optional<CustomFileTypeFilter> m_activeCustomFileFilter;
    bool m_isFileSearchIdle = false;
    bool m_isDeepFileSearchMode = false;
    std::optional<QString> m_folderScopePath;
    QStringList m_folderScopeStack;
    QString m_folderScopeQuery;
    std::optional<ClipboardTypeFilter> m_activeClipboardFilter;
    bool m_isClipboardSearchIdle = false;
    QSet<int> m_multiSelectedIndices;
    std::optional<WebSearchSite> m_activeWebSite;
    bool m_isWebSearchIdle = false;
    QStringList m_commandHistory;
    int m_historyIndex = -1;
    QString m_historyStash;
    bool m_isAIChatMode = false;
    QList<AIChatMessage> m_aiChatHistory;
    bool m_isAIChatLoading = false;
    std::optional<QString> m_aiChatError;
    bool m_aiChatNeedsProvider = false;
    quint64 m_aiChatTurn = 0;
    QList<ScoreTuple> m_fuzzyExplorerScores;
    QHash<QString, ScoreTuple> m_explorerScoresById;
    struct OpenSubView {
        std::shared_ptr<PaletteSubView> view;
        std::optional<QList<CommandItem>> rows;
    };
    std::vector<OpenSubView> m_subViews;
    quint64 m_subViewRevision = 0;
    std::optional<QString> m_openWithFilePath;
    QList<PaletteFileActions::App> m_openWithApps;
    QList<CommandItem> m_allItems;
    quint64 m_itemsGeneration = 0; // grows with every new item list
    mutable std::vector<int> m_itemFrecency; // -1: not computed yet
    mutable bool m_frecenciesPrepared = false; // every entry of m_itemFrecency is computed
    QFuture<std::shared_ptr<const PaletteItemTable>> m_itemTextsJob;
    std::shared_ptr<const PaletteItemTable> m_itemTexts;
    GeneralScanMemory m_generalScans; // what the general search keeps of the queries typed on this list
    quint64 m_frecencyGeneration = 0; // grows whenever uses change
    // The empty palette's rows (indexes into m_allItems) until items, uses or sources change.
    struct EmptyPalette {
        quint64 itemsGeneration = 0;
        quint64 frecencyGeneration = 0;
        QSet<GeneralSearchSource> disabledSources;
        QList<int> rows;
        bool valid = false;
    };
    EmptyPalette m_emptyPalette;
    void forgetFrecencies();
    QTimer m_fileSearchDebounce;
    QTimer m_autoDeepSearchFallback;
    QTimer m_pendingWindowCommand;
    std::function<void()> m_fileSearchWork;
    std::function<void()> m_autoDeepWork;
    std::function<void()> m_pendingWindowWork;
    std::map<FilterMode, std::shared_ptr<PaletteModeProvider>> m_modeProviders;
    quint64 m_modeSearchId = 0; // grows with every search handed to a provider, and on reset
    quint64 m_currencyConversionId = 0;
    quint64 m_folderListingId = 0;
    quint64 m_generalFileSearchGeneration = 0;
    bool m_userMovedSelection = false;
    std::optional<QString> m_selectionQuery;
    bool m_historyLoaded = false;
};
