/*
 * Finds the speech models in a folder, chooses one for a language and reports the choice as JSON.
 * installedModels turns each complete model folder into an entry with a normalized language tag.
 * choose tries the caller's preference first, then the current locale, and leaves the looser
 * fallbacks to pick, which works on tags alone. run scans the folder once, so the choice and the
 * reported locales come from the same list.
 */
#include "pennet-helper/SpeechModel.h"

#include "pennet-helper/Output.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace pennet {

QString SpeechChoice::name(Engine) { return QStringLiteral("PocketSphinx"); }

namespace SpeechModel {

namespace {

// "en-us" and "en_US" both read as "en-US"; names that are no locale give nothing.
std::optional<QString> bcp47FromFolderName(const QString& name) {
    // Two or three letters, then at most a two-letter region. Names with a script or a numeric
    // region, such as "es-419", do not match.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z]{2,3})(?:[-_]([A-Za-z]{2}))?$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch()) return std::nullopt;
    QString tag = m.captured(1).toLower();
    if (m.hasCaptured(2) && !m.captured(2).isEmpty()) tag += u'-' + m.captured(2).toUpper();
    // QLocale falls back to the C locale for a language it does not know, which weeds out folder
    // names that merely look like tags.
    if (QLocale(tag).language() == QLocale::C) return std::nullopt;
    return tag;
}

bool isAcousticModel(const QDir& dir) {
    return QFileInfo(dir.filePath(QStringLiteral("mdef"))).isFile() && QFileInfo(dir.filePath(QStringLiteral("means"))).isFile();
}

std::optional<QString> acousticModelIn(const QDir& folder) {
    // The folder itself comes before its subfolders; among those, the first in name order that
    // holds both files wins.
    if (isAcousticModel(folder)) return folder.path();
    for (const QString& sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (isAcousticModel(QDir(folder.filePath(sub)))) return folder.filePath(sub);
    return std::nullopt;
}

// The word language model, never the phone model beside it.
std::optional<QString> languageModelIn(const QDir& folder) {
    // In a folder "en-us" the file "en-us.lm.bin" is taken ahead of all others. Otherwise the
    // first match in name order is used, passing over names such as "en-us-phone.lm.bin".
    const QString own = folder.filePath(folder.dirName() + QStringLiteral(".lm.bin"));
    if (QFileInfo(own).isFile()) return own;
    const QStringList files = folder.entryList({QStringLiteral("*.lm.bin"), QStringLiteral("*.lm"), QStringLiteral("*.lm.DMP")},
                                               QDir::Files, QDir::Name);
    for (const QString& file : files)
        if (!file.contains(QStringLiteral("-phone."))) return folder.filePath(file);
    return std::nullopt;
}

std::optional<QString> dictionaryIn(const QDir& folder) {
    const QStringList files = folder.entryList({QStringLiteral("*.dict"), QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return std::nullopt;
    return folder.filePath(files.front());
}

bool sameMaximalForm(const QLocale& a, const QLocale& b) {
    // QLocale fills in the likely script and territory when a tag leaves them out, so "en" equals
    // "en-US" here while "en-GB" does not.
    return a.language() == b.language() && a.script() == b.script() && a.territory() == b.territory();
}

QLocale localeOf(const QString& bcp47) { return QLocale(bcp47); }

SpeechChoice choiceFor(const SpeechModelFiles& model, const QList<SpeechModelFiles>& models) {
    SpeechChoice choice;
    choice.locale = localeOf(model.bcp47);
    // Lists the tags of all the models, not just the chosen one, because describe reports them as
    // the available locales.
    choice.supported = supportedLocales(models);
    choice.model = model;
    return choice;
}

bool filesPresent(const SpeechModelFiles& model) {
    // Looks at the disk anew, so files removed since the scan are noticed.
    return QFileInfo(model.languageModel).isFile() && QFileInfo(model.dictionary).isFile() &&
           isAcousticModel(QDir(model.acousticModel));
}

} // namespace

QString modelFolder() {
    const QString chosen = qEnvironmentVariable("PENNET_SPEECH_MODELS");
    // An empty variable counts as unset and leads to the folder fixed at build time.
    if (!chosen.isEmpty()) return chosen;
    return QStringLiteral(PENNET_POCKETSPHINX_MODELDIR);
}

QList<SpeechModelFiles> installedModels(const QString& folder) {
    QList<SpeechModelFiles> models;
    const QDir root(folder);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto tag = bcp47FromFolderName(name);
        if (!tag) continue;
        const QDir dir(root.filePath(name));
        const auto acoustic = acousticModelIn(dir);
        const auto lm = languageModelIn(dir);
        const auto dict = dictionaryIn(dir);
        if (!acoustic || !lm || !dict) continue;
        // Two folders can give the same tag, such as "en-us" and "en_US"; the first in name order
        // stays. The test comes after the completeness check, so an incomplete folder does not
        // block a complete one with the same tag.
        if (std::any_of(models.begin(), models.end(), [&](const SpeechModelFiles& m) { return m.bcp47 == *tag; })) continue;
        models.append({*tag, dir.path(), *acoustic, *lm, *dict});
    }
    // Folder order need not be tag order; sorting makes the first match in later searches depend
    // on the tags alone.
    std::sort(models.begin(), models.end(), [](const auto& a, const auto& b) { return a.bcp47 < b.bcp47; });
    return models;
}

QStringList supportedLocales(const QList<SpeechModelFiles>& models) {
    QStringList tags;
    for (const SpeechModelFiles& m : models) tags.append(m.bcp47);
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::optional<QString> pick(const QStringList& supported, const std::optional<QString>& equivalent, const QLocale& current) {
    if (equivalent && supported.contains(*equivalent)) return equivalent;
    // The C locale becomes an empty code, which equals no tag's language, so the search falls
    // through to "en-US".
    const QString currentLanguage = current.language() == QLocale::C ? QString() : QLocale::languageToCode(current.language());
    const QString currentRegion =
        current.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(current.territory());
    std::optional<QString> sameLanguage;
    for (const QString& tag : supported) {
        if (tag.section(u'-', 0, 0) != currentLanguage) continue;
        // A locale without a territory has an empty region and so matches a tag without one, such
        // as "en".
        if (tag.section(u'-', 1, 1) == currentRegion) return tag;
        // Keeps the first tag of the language while the loop goes on looking for the exact region.
        // With de-DE, en-GB and en-US on offer, en-AU gets en-GB and fr-FR ends at en-US.
        if (!sameLanguage) sameLanguage = tag;
    }
    if (sameLanguage) return sameLanguage;
    if (supported.contains(QStringLiteral("en-US"))) return QStringLiteral("en-US");
    return std::nullopt;
}

std::optional<SpeechChoice> choose(const std::optional<QString>& preferred, const QList<SpeechModelFiles>& models,
                                   const QLocale& current) {
    if (models.isEmpty()) return std::nullopt;
    if (preferred) {
        // A preference that is no known locale becomes C and matches nothing. An unmet preference
        // is no error: the choice moves on to the current locale.
        const QLocale wanted(*preferred);
        for (const SpeechModelFiles& m : models)
            if (wanted.language() != QLocale::C && sameMaximalForm(localeOf(m.bcp47), wanted)) return choiceFor(m, models);
    }
    // The engine's own equivalent of the current locale: a model of the same maximal form.
    std::optional<QString> equivalent;
    for (const SpeechModelFiles& m : models)
        if (current.language() != QLocale::C && sameMaximalForm(localeOf(m.bcp47), current)) {
            equivalent = m.bcp47;
            break;
        }
    const auto tag = pick(supportedLocales(models), equivalent, current);
    if (!tag) return std::nullopt;
    // pick returns only tags from the list it was given, so this finds the model behind the tag.
    for (const SpeechModelFiles& m : models)
        if (m.bcp47 == *tag) return choiceFor(m, models);
    return std::nullopt;
}

std::optional<SpeechChoice> choose(const std::optional<QString>& preferred) {
    return choose(preferred, installedModels(modelFolder()), QLocale::system());
}

QString status(const SpeechChoice& choice) {
    return filesPresent(choice.model) ? QStringLiteral("installed") : QStringLiteral("unsupported");
}

QJsonObject describe(const std::optional<SpeechChoice>& choice, const QString& status, const std::optional<QString>& error,
                     const QStringList& locales) {
    // Without a choice the status and error arguments are not used, and the report has no engine
    // or locale. The locales then come from the argument, otherwise from the choice itself.
    if (!choice)
        return QJsonObject{{QStringLiteral("status"), QStringLiteral("unsupported")},
                           {QStringLiteral("locales"), QJsonArray::fromStringList(locales)}};
    QJsonObject report{{QStringLiteral("engine"), SpeechChoice::name(choice->engine)},
                       {QStringLiteral("locale"), choice->localeIdentifier()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("locales"), QJsonArray::fromStringList(choice->supported)}};
    if (error) report.insert(QStringLiteral("error"), *error);
    return report;
}

// The first argument has no effect: either value writes the same single report.
void run(bool, const std::optional<QString>& preferred) {
    const QList<SpeechModelFiles> models = installedModels(modelFolder());
    const auto choice = choose(preferred, models, QLocale::system());
    if (!choice) {
        // Reached when no model is installed, or when none fits and "en-US" is not among them; the
        // report still lists the locales there are.
        emit(describe(std::nullopt, QStringLiteral("unsupported"), std::nullopt, supportedLocales(models)));
        return;
    }
    // Models come with their package: none is ever "supported" without being installed, so there is nothing to install.
    emit(describe(choice, status(*choice)));
}

} // namespace SpeechModel

} // namespace pennet
