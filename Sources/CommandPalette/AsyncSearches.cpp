// Palette answers that arrive later: file searches, the general search's file hits, currency rates and folder
// listings. Each is dropped when a newer build has replaced it.
#include "CommandPalette/PaletteViewModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

void PaletteViewModel::scheduleFileSearch(const QString& query, const std::optional<QSet<QString>>& extensions, bool deep) {
    QPointer<PaletteViewModel> self = this;
    m_fileSearchWork = [self, query, extensions, deep] {
        if (!self || !self->m_fileSearch) return;
        self->m_fileSearch->search(query, extensions, deep);
        self->scheduleAutoDeepFallbackIfNeeded(query, extensions, deep);
    };
    m_fileSearchDebounce.start();
}

void PaletteViewModel::scheduleAutoDeepFallbackIfNeeded(const QString& query, const std::optional<QSet<QString>>& extensions,
                                                        bool deep) {
    m_autoDeepSearchFallback.stop();
    if (!m_config.general.autoDeepFileSearchOnNoResults || deep || query.trimmed().isEmpty()) return;
    QPointer<PaletteViewModel> self = this;
    m_autoDeepWork = [self, query, extensions] {
        if (!self || self->m_activeFilterMode != FilterMode::file() || self->m_folderScopePath ||
            self->m_isDeepFileSearchMode || !self->m_results.isEmpty())
            return;
        const auto [askedDeep, rest] = parseDeepFileSearchQuery(self->queryText());
        if (askedDeep || self->parseFileFilter(rest).second != query) return;
        self->m_isDeepFileSearchMode = true;
        if (self->m_fileSearch) self->m_fileSearch->search(query, extensions, true);
        Q_EMIT self->changed();
    };
    m_autoDeepSearchFallback.start();
}

QHash<QString, ScoreTuple> PaletteViewModel::fileExplorerScores(const QList<CommandItem>& items) const {
    QHash<QString, ScoreTuple> scores;
    const auto [deep, rest] = parseDeepFileSearchQuery(queryText());
    QList<FuzzyMatcher::PreparedQuery> tokens;
    for (const QString& word : parseFileFilter(rest).second.split(QLatin1Char(' '), Qt::SkipEmptyParts)) tokens.append(FuzzyMatcher::PreparedQuery(word));
    for (const CommandItem& item : items) {
        ScoreTuple s;
        s.fuzzy = tokenisedScore(QFileInfo(item.title).completeBaseName().toLower(), tokens).value_or(0);
        s.frecency = std::clamp(m_frecency->score(item.id), 0, std::max(s.fuzzy, 0));
        s.total = s.fuzzy + s.frecency;
        scores.insert(item.id, s);
    }
    return scores;
}

void PaletteViewModel::onFileSearchResults(const QList<CommandItem>& items) {
    // Only file mode searches files this way; rows of a search from before are no answer to anything shown now.
    if (m_activeFilterMode != FilterMode::file() || m_folderScopePath) return;
    const bool same = resultsMatchById(items);
    m_results = items;
    m_emptyLine = PaletteModes::noMatchLine(parseFileFilter(parseDeepFileSearchQuery(queryText()).second).second, QStringLiteral("file"));
    if (!same && m_selectedIndex != 0) m_selectedIndex = 0;
    if (isFuzzyExplorerMode()) {
        m_explorerScoresById = fileExplorerScores(items);
        annotateExplorerScores();
    } else {
        m_explorerScoresById.clear();
    }
    Q_EMIT changed();
}

void PaletteViewModel::loadRecentFiles(const std::optional<QSet<QString>>& extensions) {
    if (!m_fileSearch) return;
    m_fileSearch->cancelAll();
    QPointer<PaletteViewModel> self = this;
    m_fileSearch->loadRecentItems(extensions, [self](QList<CommandItem> items) {
        if (!self || self->resultsMatchById(items)) return;
        self->m_results = items;
        self->m_selectedIndex = 0;
        if (self->isFuzzyExplorerMode()) {
            self->m_explorerScoresById = self->fileExplorerScores(items);
            self->annotateExplorerScores();
        } else {
            self->m_explorerScoresById.clear();
        }
        Q_EMIT self->changed();
    });
}

void PaletteViewModel::startGeneralFileSearch(const QString& t, const QList<RankedEntry>& entries) {
    if (!m_fileSearch) return;
    const quint64 generation = m_generalFileSearchGeneration;
    QList<FuzzyMatcher::PreparedQuery> tokens;
    for (const QString& word : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        tokens.append(FuzzyMatcher::PreparedQuery(word));
    QPointer<PaletteViewModel> self = this;
    std::weak_ptr<PaletteFileSearch> weakSearch = m_fileSearch;
    QThreadPool::globalInstance()->start([self, weakSearch, generation, t, tokens, entries] {
        auto search = weakSearch.lock();
        if (!search) return;
        const QList<FileIndexHit> hits = search->searchIndex(t, std::nullopt, 12);
        if (hits.isEmpty()) return;
        QMetaObject::invokeMethod(qApp, [self, generation, hits, tokens, entries] {
            if (!self || self->m_generalFileSearchGeneration != generation) return;
            self->applyGeneralResults(entries + self->scoredFileItems(hits, tokens), generalResultCap);
            Q_EMIT self->changed();
        }, Qt::QueuedConnection);
    });
}

// The amount (from older rates with their date when loading failed), then why the rates could not be loaded.
QList<CommandItem> PaletteViewModel::currencyRows(const PaletteCurrency::Answer& answer, const QString& query,
                                                  double amount, const QString& to) {
    QList<CommandItem> rows;
    if (answer.rate) {
        const QString v = QString::asprintf("%.2f", amount * *answer.rate) + QLatin1Char(' ') + to;
        CommandItem item;
        item.id = QStringLiteral("currency.result.") + query;
        item.title = QStringLiteral("= ") + v;
        item.subtitle = answer.ratesDate ? QStringLiteral("Rates of ") + QLocale().toString(*answer.ratesDate, QLocale::ShortFormat)
                                         : query;
        item.iconSystemName = QStringLiteral("coloncurrencysign.circle");
        item.category = CommandItem::Category::command;
        item.moduleId = QStringLiteral("calculator");
        item.actionId = QStringLiteral("calculator.copy.") + v;
        rows << item;
    }
    if (answer.error) {
        CommandItem item;
        item.id = QStringLiteral("currency.error.") + query;
        item.title = QStringLiteral("Exchange rates could not be loaded: ") + *answer.error;
        item.subtitle = query;
        item.iconSystemName = QStringLiteral("exclamationmark.triangle.fill");
        item.category = CommandItem::Category::command;
        item.moduleId = QStringLiteral("calculator");
        item.actionId = QStringLiteral("currency.error"); // nothing to run
        rows << item;
    }
    return rows;
}

void PaletteViewModel::triggerCurrencyConversion(const QString& t) {
    const quint64 id = ++m_currencyConversionId;
    if (!currency) return;
    const auto query = currency->parse(t);
    if (!query) return;
    QPointer<PaletteViewModel> self = this;
    const auto q = *query;
    currency->rate(q.from, q.to, [self, id, t, q](const PaletteCurrency::Answer& answer) {
        if (!self || self->m_currencyConversionId != id) return;
        if (self->m_searchText.trimmed().toLower() != t.toLower()) return;
        const QList<CommandItem> rows = currencyRows(answer, t, q.amount, q.to);
        if (rows.isEmpty()) return;
        self->m_results = rows + self->m_results;
        if (self->m_selectedIndex != 0) self->m_selectedIndex = 0;
        Q_EMIT self->changed();
    });
}

void PaletteViewModel::loadFolderContents() {
    if (!m_folderScopePath) return;
    const quint64 id = ++m_folderListingId;
    const QString folder = *m_folderScopePath;
    const QString filter = m_folderScopeQuery.trimmed();
    QPointer<PaletteViewModel> self = this;
    QThreadPool::globalInstance()->start([self, id, folder, filter] {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        struct Row {
            QFileInfo info;
            int score;
        };
        QList<Row> rows;
        const FuzzyMatcher::PreparedQuery prepared(filter);
        for (const QFileInfo& info : entries) {
            if (filter.isEmpty()) {
                rows.append({info, 0});
            } else if (auto s = FuzzyMatcher::score(prepared, info.fileName())) {
                rows.append({info, *s});
            }
        }
        if (filter.isEmpty()) {
            std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.info.lastModified() > b.info.lastModified(); });
        } else {
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
                if (a.info.isDir() != b.info.isDir()) return a.info.isDir();
                return collator.compare(a.info.fileName(), b.info.fileName()) < 0;
            });
        }
        QList<CommandItem> items;
        for (const Row& row : rows) {
            CommandItem item;
            const QString path = row.info.absoluteFilePath();
            item.id = QStringLiteral("file.") + path;
            item.title = row.info.fileName();
            item.subtitle = folder;
            item.iconSystemName = row.info.isDir() ? QStringLiteral("folder") : QStringLiteral("doc");
            item.category = CommandItem::Category::file;
            item.moduleId = QStringLiteral("fileSearch");
            item.actionId = (row.info.isDir() ? QStringLiteral("file.folder.") : QStringLiteral("file.open.")) + path;
            item.filePath = path;
            items.append(item);
        }
        QMetaObject::invokeMethod(qApp, [self, id, items] {
            if (!self || self->m_folderListingId != id || !self->m_folderScopePath) return;
            self->m_results = items;
            self->m_selectedIndex = std::clamp(self->m_selectedIndex, 0, std::max(int(items.size()) - 1, 0));
            Q_EMIT self->changed();
        }, Qt::QueuedConnection);
    });
}
