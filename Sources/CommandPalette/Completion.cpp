// The search field's placeholder, grey completion, Tab key and the calculator answer.
#include "CommandPalette/PaletteViewModel.h"

#include <QDir>

namespace {
// The word Tab completes a "mode.enter.<key>" row's query to: the palette's own modes here, the sections' from
// their entries; none for a mode without one.
std::optional<QString> modeCompletion(const QString& key) {
    static const QHash<QString, QString> own{
        {QStringLiteral("timer"), QStringLiteral("Timer")},     {QStringLiteral("command"), QStringLiteral("Commands")},
        {QStringLiteral("app"), QStringLiteral("Apps")},        {QStringLiteral("clipboard"), QStringLiteral("Clipboard")},
        {QStringLiteral("ai"), QStringLiteral("AI")},           {QStringLiteral("file"), QStringLiteral("Files")},
        {QStringLiteral("web"), QStringLiteral("Web Search")},
    };
    if (const auto it = own.constFind(key); it != own.cend()) return *it;
    for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries())
        if (e.modeKey == key && !e.completionWord.isEmpty()) return e.completionWord;
    return std::nullopt;
}
std::optional<QString> after(const QString& text, const QString& prefix) {
    if (!text.startsWith(prefix)) return std::nullopt;
    return text.mid(prefix.size());
}
} // namespace

QString PaletteViewModel::searchPlaceholder() const {
    if (!m_activeFilterMode) return QStringLiteral("Search apps, files, actions…");
    const FilterMode& mode = *m_activeFilterMode;
    if (mode == FilterMode::clipboard() && m_activeClipboardFilter)
        return QStringLiteral("Search ") + ClipboardTypeFilters::displayName(*m_activeClipboardFilter).toLower() + QStringLiteral("…");
    if (mode == FilterMode::file()) {
        if (m_folderScopePath) return QStringLiteral("Search in ") + folderScopeBreadcrumb() + QStringLiteral("…");
        if (m_activeCustomFileFilter) return QStringLiteral("Search ") + m_activeCustomFileFilter->displayName.toLower() + QStringLiteral("…");
    }
    if (mode == FilterMode::web() && m_activeWebSite)
        return QStringLiteral("Search ") + m_activeWebSite->displayName + QStringLiteral("…");
    if (const PaletteModeProvider* provider = modeProvider(*m_activeFilterMode)) return provider->placeholder();
    return FilterModes::placeholder(*m_activeFilterMode);
}

std::optional<QString> PaletteViewModel::autocompleteText() const {
    if (!m_config.general.showAutocompleteHint || hasOpenSubView() || m_searchText.isEmpty()) return std::nullopt;
    const auto item = selectedItem();
    if (!item) return std::nullopt;
    const QString& action = item->actionId;
    QString candidate;
    if (action.startsWith(QLatin1String("file.folder.")) && item->filePath) {
        candidate = *item->filePath;
        const QString home = QDir::homePath();
        if (candidate.startsWith(home)) candidate = QStringLiteral("~") + candidate.mid(home.size());
    } else if (action.startsWith(QLatin1String("web.select.")) || action.startsWith(QLatin1String("web.hint."))) {
        candidate = item->title;
        candidate.remove(QStringLiteral("Search "));
        candidate.remove(QStringLiteral("..."));
    } else if (auto key = after(action, QStringLiteral("mode.enter.")); key && modeCompletion(*key)) {
        candidate = *modeCompletion(*key);
    } else {
        candidate = item->title;
    }
    if (candidate.toLower().startsWith(m_searchText.toLower()) && m_searchText.size() < candidate.size()) return candidate;
    return std::nullopt;
}

void PaletteViewModel::tabAutocomplete() {
    if (acceptCalculatorAnswer()) return;
    if (hasOpenSubView()) return;
    const auto item = selectedItem();
    if (!item) return;
    const QString& action = item->actionId;
    for (const QString& prefix : {QStringLiteral("web.select."), QStringLiteral("web.hint.")})
        if (auto rest = after(action, prefix)) return enterMode(FilterMode::web(), *rest + QLatin1Char(' '));
    if (auto rest = after(action, QStringLiteral("web.open."));
        rest && item->category == CommandItem::Category::web && item->webSearchTrigger &&
        !action.contains(QLatin1String(".google.")) && *rest == *item->webSearchTrigger)
        return enterMode(FilterMode::web(), *item->webSearchTrigger + QLatin1Char(' '));
    if (auto key = after(action, QStringLiteral("mode.enter."))) {
        if (modeCompletion(*key)) enterMode(FilterMode(*key), QString());
        return;
    }
    for (const auto& [mode, provider] : m_modeProviders)
        if (provider->tabOnRow(*this, *item)) return;
    if (auto path = after(action, QStringLiteral("file.folder."))) return drillIntoFolder(*path);
    setSearchText(item->title);
}

void PaletteViewModel::enterMode(FilterMode mode, const QString& text) {
    setActiveFilterMode(mode);
    setSearchText(text);
    ++textFieldRevision;
    ++focusTrigger;
    Q_EMIT changed();
}

bool PaletteViewModel::acceptCalculatorAnswer() {
    if (m_isAIChatMode || m_activeFilterMode || m_openWithFilePath || !m_subViews.empty()) return false;
    const auto item = selectedItem();
    if (!item || !calculator) return false;
    // The row id is built from the query without the explorer's "{", so compare with the same text.
    QString expression = queryText();
    while (!expression.isEmpty() && (expression.front() == u' ' || expression.front() == u'\t')) expression.remove(0, 1);
    while (!expression.isEmpty() && (expression.back() == u' ' || expression.back() == u'\t')) expression.chop(1);
    if (item->id != QStringLiteral("calculator.result.") + expression.trimmed()) return false;
    const auto value = calculator->evaluateValue(expression, m_config.calculator.decimalSeparatorMode(), calculatorAnswer);
    if (!value) return false;
    calculatorAnswer = value;
    setSearchText(isFuzzyExplorerMode() ? QStringLiteral("{ANS") : QStringLiteral("ANS"));
    ++textFieldRevision;
    Q_EMIT changed();
    return true;
}
