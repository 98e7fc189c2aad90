#include "Halden/Settings/Typing/TypingSimulatorPaneModel.h"

#include "WritingTools/TypingPlanGenerator.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QDir>

#include <cmath>

namespace TypingSimulatorPaneModel {

namespace {
const QString dot = QStringLiteral(" \u00B7 ");
}

QString tabLabel(TypingSimulatorTab tab) {
    switch (tab) {
    case TypingSimulatorTab::typing: return QStringLiteral("Typing");
    case TypingSimulatorTab::style: return QStringLiteral("Style");
    case TypingSimulatorTab::myTyping: return QStringLiteral("My Typing");
    }
    return {};
}

QString wordsPerMinuteText(double wpm) { return QString::number(qint64(wpm)) + QStringLiteral(" WPM"); }

QString shareText(double share) { return QString::asprintf("%.1f%%", share * 100); }

QString wholePercentText(double share) { return QString::number(std::llround(share * 100)) + QLatin1Char('%'); }

QString millisecondsText(double ms) {
    if (ms < 1000) return QString::number(qint64(ms)) + QStringLiteral(" ms");
    return QString::asprintf("%.1f s", ms / 1000);
}

QString displayPath(const QString& path, const QString& home) {
    const QString folder = QDir::cleanPath(home);
    if (path == folder) return QStringLiteral("~");
    if (path.startsWith(folder + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(folder.size());
    return path;
}

qint64 pageMilliseconds(const TypingSimulatorConfig& config) {
    static const QString text = TypingPractice::passages(TypingPractice::Language::english).join(QLatin1Char('\n'));
    const TypingPlan plan = TypingPlanGenerator::generate(text, config, 1);
    return plan.estimatedDurationMs * 1000 / std::max<qint64>(plan.characterCount, 1);
}

QString estimateText(const TypingSimulatorConfig& config) {
    return QStringLiteral("With these settings, a page of 1,000 characters takes about ") +
           TypingSimulatorModule::formatDuration(pageMilliseconds(config)) + QStringLiteral(", pauses and typos included.");
}

TypingSimulatorConfig resetStyle(TypingSimulatorConfig config) {
    const TypingSimulatorConfig defaults;
    config.wordsPerMinute = defaults.wordsPerMinute;
    config.rhythmVariation = defaults.rhythmVariation;
    config.typoRate = defaults.typoRate;
    config.correctionDelayMs = defaults.correctionDelayMs;
    config.clausePauseMs = defaults.clausePauseMs;
    config.sentencePauseMs = defaults.sentencePauseMs;
    config.paragraphPauseMs = defaults.paragraphPauseMs;
    config.thinkingPauseChance = defaults.thinkingPauseChance;
    config.thinkingPauseMs = defaults.thinkingPauseMs;
    return config;
}

QString recordButtonTitle(bool hasProfile) {
    return hasProfile ? QStringLiteral("Record More") : QStringLiteral("Record Your Typing");
}

QString idleCoverageText(const std::optional<TypingProfile>& stored, TypingPractice::Language language) {
    const TypingPractice::Coverage c = TypingPractice::coverage(stored, language);
    return QStringLiteral("%1 of %2 common letter pairs recorded").arg(c.covered).arg(c.total);
}

QString recordingCoverageText(const TypingProfile& combined, TypingPractice::Language language) {
    const TypingPractice::Coverage c = TypingPractice::coverage(combined, language);
    return QStringLiteral("%1 of %2 common letter pairs").arg(c.covered).arg(c.total) + dot + QStringLiteral("Esc cancels");
}

QString recordingTitle(const TypingProfile& recording) {
    QString title = QStringLiteral("%1 characters").arg(recording.characters);
    if (const auto wpm = recording.wordsPerMinute()) title += dot + QString::number(std::llround(*wpm)) + QStringLiteral(" WPM");
    return title;
}

QString profileSummaryTitle(const TypingProfile& profile) {
    QStringList parts{QStringLiteral("%1 characters").arg(profile.characters)};
    if (const auto wpm = profile.wordsPerMinute()) parts.append(QString::number(std::llround(*wpm)) + QStringLiteral(" WPM"));
    if (profile.characters > 99)
        parts.append(QString::asprintf("%.1f%% typos", double(profile.corrections) / double(profile.characters) * 100));
    return parts.join(dot);
}

QString profileSummarySubtitle(const TypingProfile& profile, TypingPractice::Language language) {
    const TypingPractice::Coverage c = TypingPractice::coverage(profile, language);
    return QStringLiteral("%1 of %2 common %3 letter pairs, %4 pairs in total")
        .arg(c.covered)
        .arg(c.total)
        .arg(TypingPractice::rawValue(language))
        .arg(profile.digraphs.size());
}

TypingProfile combinedProfile(const std::optional<TypingProfile>& stored, const TypingProfile& recording) {
    TypingProfile combined = stored.value_or(TypingProfile());
    combined.merge(recording);
    return combined;
}

} // namespace TypingSimulatorPaneModel
