/*
 * Derives the order, texts and tap results of model cards, and the contents of the language
 * picker, from the engine's records. The functions keep no state: callers pass in models, status
 * and progress and get strings or small values back. Pass trailing() and tap() the same
 * isPreparingModel, so that what a card says and what its tap does agree.
 */
#include "Halden/Settings/Voice/OndelModelsModel.h"

#include <QLocale>

namespace OndelModelsModel {

QList<OndelModel> orderedModels(const QList<OndelModel>& models) {
    QList<OndelModel> first, rest;
    // Appending to two lists keeps the incoming order within each, which a plain sort would not
    // promise.
    for (const OndelModel& m : models) (m.id == recommendedId ? first : rest).append(m);
    return first + rest;
}

QString languageName(const QString& code) {
    if (code == QLatin1String("auto")) return QStringLiteral("Auto-Detect");
    const QLocale locale(code);
    // QLocale falls back to the C locale for a code it can't read, so that result means the code
    // is unknown.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return code;
    const QString name = QLocale::languageToString(locale.language());
    return name.isEmpty() ? code : name;
}

QString languageSummary(const QStringList& codes) {
    if (codes.isEmpty()) return QStringLiteral("Any language");
    // Three codes are still listed by name; four read "4 languages". The code "auto" counts like
    // the others.
    if (codes.size() > 3) return QStringLiteral("%1 languages").arg(codes.size());
    QStringList names;
    for (const QString& code : codes) names << languageName(code);
    return names.join(QStringLiteral(", "));
}

QString description(const OndelModel& model, const std::optional<QString>& progress, const std::optional<OndelStatus>& status) {
    QStringList parts;
    if (progress) parts << *progress;
    else if (status && status->model && status->model->id == model.id && status->model->error) parts << *status->model->error;
    parts << languageSummary(model.languages);
    if (!model.size.isEmpty()) parts << model.size;
    return parts.join(QStringLiteral("  \u00B7  "));
}

Trailing trailing(const OndelModel& model, bool isPreparingModel, const std::optional<QString>& installingModelId,
                  const std::optional<OndelStatus>& status) {
    // The order of the checks matters: a selected model shows "Loading" or "In Use" even when it
    // is also installed or matches the installing id.
    if (model.selected) return {isPreparingModel ? QStringLiteral("Loading") : QStringLiteral("In Use")};
    if (model.installed) return {QStringLiteral("Installed")};
    if (installingModelId == model.id) return {QStringLiteral("Installing")};
    if (status && status->model && status->model->id == model.id && status->model->preparing) return {QStringLiteral("Installing")};
    return {QStringLiteral("Install"), true};
}

Tap tap(const OndelModel& model, bool isPreparingModel) {
    if (isPreparingModel || model.selected) return Tap::nothing;
    return model.installed ? Tap::use : Tap::install;
}

std::optional<OndelModel> languageCardModel(const QList<OndelModel>& models) {
    for (const OndelModel& m : models)
        if (m.selected) return m.languages.size() >= 2 ? std::optional(m) : std::nullopt;
    return std::nullopt;
}

QString languageSelection(const OndelModel& model, const std::optional<OndelStatus>& status) {
    if (status && status->model) return status->model->language;
    return model.languages.isEmpty() ? QString() : model.languages.first();
}

QString moreModelsTitle(qint64 more) { return QStringLiteral("%1 More Models").arg(more); }

} // namespace OndelModelsModel
