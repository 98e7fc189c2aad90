/*
 * Lists the speech models found in two folders and picks one by id or by language. scan() reads
 * the disk and builds the list; inUse() and forStart() choose from a list passed to them, and
 * forStart() falls back on inUse() when no model is named. Both sides of a language comparison go
 * through languageOf(), so "en-US" and "en_GB" meet as "en".
 */
#include "ondel/SpeechModels.h"

#include "pennet-helper/SpeechModel.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace ondel {

namespace SpeechModels {

namespace {

// Hidden files and subfolders count too; a folder without files gives 0.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) total += files.nextFileInfo().size();
    return total;
}

EngineModel describe(const pennet::SpeechModelFiles& files, const QString& root) {
    const QLocale locale(files.bcp47);
    EngineModel model;
    model.locale = files.bcp47;
    // "en-US" and "en-us" both become "sphinx_en_us", so scan() recognises the same locale in two
    // folders whatever its letter case.
    model.id = QStringLiteral("sphinx_") + files.bcp47.toLower().replace(u'-', u'_');
    model.language = languageOf(files.bcp47);
    model.name = QStringLiteral("CMU Sphinx ") + QLocale::languageToString(locale.language());
    model.root = root;
    model.bytes = folderBytes(files.folder);
    return model;
}

} // namespace

QList<EngineModel> scan(const QString& engineModels) {
    QList<EngineModel> models;
    for (const QString& root : {engineModels, pennet::SpeechModel::modelFolder()}) {
        if (root.isEmpty()) continue;
        for (const pennet::SpeechModelFiles& files : pennet::SpeechModel::installedModels(root)) {
            EngineModel model = describe(files, root);
            // The first model with an id stays, which ranks the engine's own folder above the
            // system's.
            const bool known = std::any_of(models.begin(), models.end(), [&](const EngineModel& m) { return m.id == model.id; });
            if (!known) models.append(std::move(model));
        }
    }
    // Two models of one language are told apart by their region.
    for (EngineModel& model : models) {
        // The count includes the model itself, hence the test for more than one. It compares
        // `language`, which this loop leaves unchanged, and not `name`, which it extends: en-US
        // and en-GB end up with "(United States)" and "(United Kingdom)".
        const auto sameLanguage = std::count_if(models.begin(), models.end(),
                                                [&](const EngineModel& m) { return m.language == model.language; });
        const QLocale locale(model.locale);
        if (sameLanguage > 1 && locale.territory() != QLocale::AnyTerritory)
            model.name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    }
    return models;
}

std::optional<EngineModel> inUse(const QList<EngineModel>& models, const std::optional<QString>& selected) {
    if (models.isEmpty()) return std::nullopt;
    // A selected id that is no longer in the list falls through to the first model.
    if (selected)
        for (const EngineModel& m : models)
            if (m.id == *selected) return m;
    return models.first();
}

std::optional<EngineModel> forStart(const QList<EngineModel>& models, const std::optional<QString>& selected,
                                    const std::optional<QString>& model, const std::optional<QString>& language) {
    // A model named outright is matched by id alone; there is no fallback to another one, even
    // when `language` is given as well.
    if (model) {
        for (const EngineModel& m : models)
            if (m.id == *model) return m;
        return std::nullopt;
    }
    const auto current = inUse(models, selected);
    const QString wanted = language ? languageOf(*language) : QString();
    // The model in use is tried before the list. With en-GB selected and en-US listed first, a
    // request for "en" keeps en-GB. An empty `wanted`, from no language or from "auto", accepts
    // the model in use, or nothing when the list is empty.
    if (wanted.isEmpty() || (current && current->language == wanted)) return current;
    for (const EngineModel& m : models)
        if (m.language == wanted) return m;
    return std::nullopt;
}

QString languageOf(const QString& tag) {
    const QString primary = tag.section(u'-', 0, 0).section(u'_', 0, 0).trimmed().toLower();
    return primary == u"auto" ? QString() : primary;
}

// The C locale keeps the text the same under any system language; 36,600,000 bytes give "37 MB".
QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat); }

} // namespace SpeechModels

} // namespace ondel
