#include "Halden/TextExpansion/EspansoOptionsModel.h"

#include "HaldenCore/Core/WorkerTask.h"

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

using Key = EspansoSettingsDocument::Key;

EspansoOptionsModel::EspansoOptionsModel(EspansoRuntime& runtime, QObject* parent) : QObject(parent), m_runtime(runtime) {
    connect(&m_runtime, &EspansoRuntime::setupChanged, this, [this] {
        if (m_appeared) loadDocument();
    });
    connect(&m_runtime, &EspansoRuntime::lastApplyChanged, this, [this] {
        if (m_appeared) loadDocument();
    });
}

const QStringList& EspansoOptionsModel::toggleKeys() {
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("OFF"), QStringLiteral("CTRL"), QStringLiteral("ALT"), QStringLiteral("SHIFT"), QStringLiteral("META")};
        for (const char* side : {"LEFT", "RIGHT"})
            for (const char* modifier : {"CTRL", "ALT", "SHIFT", "META"})
                list.append(QStringLiteral("%1_%2").arg(QLatin1String(side), QLatin1String(modifier)));
        return list;
    }();
    return keys;
}

const QStringList& EspansoOptionsModel::backends() {
    static const QStringList list{QStringLiteral("Auto"), QStringLiteral("Clipboard"), QStringLiteral("Inject")};
    return list;
}

QString EspansoOptionsModel::toggleKeyTitle(const QString& value) {
    if (value == QLatin1String("OFF")) return QStringLiteral("Off");
    QStringList words;
    for (const QString& piece : value.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words.append(piece.left(1).toUpper() + piece.mid(1).toLower());
    return words.join(QLatin1Char(' '));
}

QStringList EspansoOptionsModel::toggleKeyChoices() const {
    QStringList choices = toggleKeys();
    if (m_document && !choices.contains(m_document->toggleKey())) choices.append(m_document->toggleKey());
    return choices;
}

QStringList EspansoOptionsModel::backendChoices() const {
    QStringList choices = backends();
    if (m_document && !choices.contains(m_document->backend())) choices.append(m_document->backend());
    return choices;
}

std::optional<QString> EspansoOptionsModel::settingsFile() const {
    if (!m_runtime.setup()) return std::nullopt;
    return m_runtime.setup()->settingsFile();
}

std::optional<QString> EspansoOptionsModel::readProblem() const {
    if (m_document || !settingsFile()) return std::nullopt;
    return QStringLiteral("Couldn't read ") + keyboardDisplayPath(*settingsFile());
}

void EspansoOptionsModel::appear() {
    m_appeared = true;
    loadDocument();
}

void EspansoOptionsModel::loadDocument() {
    enqueue([this](Done done) { reloadDocument(done); });
}

void EspansoOptionsModel::reloadDocument(Done done) {
    const auto path = settingsFile();
    if (!path) return done();
    runOnWorker<Result<QString, QString>>(this, [path = *path] { return readEspansoFile(path, QString()); },
                                      [this, done](Result<QString, QString> text) {
                                          if (!text) {
                                              m_document.reset();
                                          } else if (!(m_document && m_document->source() == *text)) {
                                              m_document = EspansoSettingsDocument(*text);
                                          }
                                          Q_EMIT changed();
                                          done();
                                      });
}

QString EspansoOptionsModel::shownValue(Key key) const {
    if (!m_document) return {};
    switch (key) {
    case Key::toggleKey: return m_document->toggleKey();
    case Key::backend: return m_document->backend();
    case Key::undoBackspace: return m_document->undoBackspace() ? QStringLiteral("true") : QStringLiteral("false");
    case Key::preserveClipboard: return m_document->preserveClipboard() ? QStringLiteral("true") : QStringLiteral("false");
    default: return m_document->string(key).value_or(QString());
    }
}

void EspansoOptionsModel::choose(Key key, const QString& value) {
    if (value == shownValue(key)) return;
    enqueue([this, key, value](Done done) { save(key, value, done); });
}

void EspansoOptionsModel::chooseBool(Key key, bool value) { choose(key, value ? QStringLiteral("true") : QStringLiteral("false")); }

void EspansoOptionsModel::save(Key key, const QString& value, Done done) {
    const auto path = settingsFile();
    if (!path || !m_document) return done();
    const EspansoSettingsDocument updated = m_document->setting(key, value);
    if (updated.source() == m_document->source()) return done();
    const EspansoSettingsDocument old = *m_document;
    auto failed = [this, done](const EspansoSettingsError& error) {
        m_status.report(error.description(), true);
        Q_EMIT changed();
        if (error.kind == EspansoSettingsError::Kind::changedOnDisk) return reloadDocument(done);
        done();
    };
    auto writeFile = [this, path = *path, updated, old, failed, done] {
        runOnWorker<std::optional<EspansoSettingsError>>(
            this,
            [path, updated, old]() -> std::optional<EspansoSettingsError> {
                if (const auto written = updated.write(path, old.source()); !written) return written.error();
                return std::nullopt;
            },
            [this, updated, failed, done](std::optional<EspansoSettingsError> error) {
                if (error) return failed(*error);
                m_document = updated;
                confirm();
                done();
            });
    };
    m_backup.thenWrite(*path, writeFile, [failed](const QString& failure) {
        failed(EspansoSettingsError{EspansoSettingsError::Kind::io, failure});
    });
}

void EspansoOptionsModel::confirm() {
    const int generation = m_status.beginConfirmation();
    Q_EMIT changed();
    QPointer<EspansoOptionsModel> self(this);
    m_runtime.nextApply([self, generation](const EspansoRuntime::ApplyResult& result) {
        if (!self) return;
        using Kind = EspansoRuntime::ApplyResult::Kind;
        EspansoStatus outcome;
        if (result.kind == Kind::reloaded) outcome = {QStringLiteral("Saved \u00B7 Espanso reloaded"), false};
        else if (result.kind == Kind::notRunning) outcome = {QStringLiteral("Saved \u00B7 Espanso isn't running"), false};
        else outcome = {QStringLiteral("Saved, but Espanso didn't reload: ") + result.message, true};
        if (self->m_status.finishConfirmation(generation, outcome)) Q_EMIT self->changed();
    });
}
