#include "BetterDisplayIntegration/BetterDisplayClient.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "BetterDisplayIntegration/CommandLineDisplayUtility.h"
#include "Platform/PlatformRegistry.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <utility>
#include <cmath>

Q_LOGGING_CATEGORY(lcDisplayClient, "com.quorlin.app.BetterDisplayClient")

namespace {

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

QStringList setCommand(const QString& key, const QString& value, const std::optional<QString>& displayName) {
    QStringList arguments{QStringLiteral("set"), QLatin1Char('-') + key + QLatin1Char('=') + value};
    if (displayName) arguments << QStringLiteral("-name=") + *displayName;
    return arguments;
}

} // namespace

BetterDisplayClient::BetterDisplayClient(QList<std::shared_ptr<DisplayUtility>> utilities, QObject* parent)
    : QObject(parent), m_utilities(std::move(utilities)) {
    m_utilities.removeAll(nullptr);
    m_pool.setMaxThreadCount(4);
}

BetterDisplayClient::~BetterDisplayClient() { m_pool.waitForDone(); }

BetterDisplayClient& BetterDisplayClient::shared() {
    static BetterDisplayClient* client = new BetterDisplayClient(
        {std::make_shared<CommandLineDisplayUtility>(), PlatformRegistry::shared().get<DisplayUtility>()});
    return *client;
}

std::optional<QString> BetterDisplayClient::detectBinary() {
    if (m_detected) return m_detected->location.place;
    for (qsizetype i = 0; i < m_utilities.size(); ++i) {
        if (const auto location = m_utilities[i]->detect()) {
            m_detected = Detected{i, *location, std::nullopt};
            m_missingLogged = false;
            return location->place;
        }
    }
    return std::nullopt;
}

void BetterDisplayClient::redetect(std::function<void(std::optional<QString>)> done) {
    resetDetection();
    const QList<std::shared_ptr<DisplayUtility>> utilities = m_utilities;
    runOnWorker<std::optional<Detected>>(
        this,
        [utilities]() -> std::optional<Detected> {
            for (qsizetype i = 0; i < utilities.size(); ++i)
                if (const auto location = utilities[i]->detect()) return Detected{i, *location, utilities[i]->reach(*location)};
            return std::nullopt;
        },
        [this, done](std::optional<Detected> found) {
            // A find made meanwhile on the main thread stands; it learns the reach when it found the same.
            if (!m_detected) m_detected = found;
            if (m_detected) m_missingLogged = false;
            else if (found && found->utility == m_detected->utility && found->location == m_detected->location)
                m_detected->reach = found->reach;
            if (done) done(m_detected ? std::optional<QString>(m_detected->location.place) : std::nullopt);
            Q_EMIT detected();
        },
        &m_pool);
}

std::optional<DisplayUtility::Reach> BetterDisplayClient::reach() const {
    return m_detected ? m_detected->reach : std::nullopt;
}

void BetterDisplayClient::rest() {
    if (m_detected) m_detected->reach.reset();
    const QList<std::shared_ptr<DisplayUtility>> utilities = m_utilities;
    m_pool.start([utilities] {
        for (const auto& utility : utilities) utility->rest();
    });
}

std::optional<DisplayUtility::Transport> BetterDisplayClient::detectedTransport() const {
    if (!m_detected) return std::nullopt;
    return m_detected->location.transport;
}

void BetterDisplayClient::perform(const QStringList& arguments, std::function<void(DisplayUtility::Answer)> done) {
    if (!detectBinary()) {
        // Once until a utility is found again: the periodic checks would log it with every command.
        if (!std::exchange(m_missingLogged, true)) qCCritical(lcDisplayClient, "BetterDisplay binary not found");
        const PlatformError missing = PlatformError::notAvailable(QStringLiteral("Display control"),
                                                                  QStringLiteral("no display tool or display control was found"));
        QTimer::singleShot(0, this, [done, missing] { done(failure(missing)); });
        return;
    }
    const std::shared_ptr<DisplayUtility> utility = m_utilities[m_detected->utility];
    const DisplayUtility::Location at = m_detected->location;
    runOnWorker<DisplayUtility::Answer>(
        this, [utility, at, arguments] { return utility->run(at, arguments); }, std::move(done), &m_pool);
}

void BetterDisplayClient::run(const QStringList& arguments, Answer done) {
    if (!done) done = [](std::optional<QString>) {};
    perform(arguments, [done](DisplayUtility::Answer answer) {
        done(answer ? std::optional<QString>(*answer) : std::nullopt);
    });
}

void BetterDisplayClient::set(const QString& key, const QString& value, const std::optional<QString>& displayName,
                              Answer done) {
    run(setCommand(key, value, displayName), std::move(done));
}

void BetterDisplayClient::setBrightness(double value, const std::optional<QString>& displayName, Answer done) {
    set(QStringLiteral("brightness"), numberText(value), displayName, std::move(done));
}
void BetterDisplayClient::setTemperature(double value, const std::optional<QString>& displayName, Answer done) {
    set(QStringLiteral("temperature"), numberText(value), displayName, std::move(done));
}
void BetterDisplayClient::setContrast(double value, const std::optional<QString>& displayName, Answer done) {
    set(QStringLiteral("contrast"), numberText(value), displayName, std::move(done));
}
void BetterDisplayClient::setGain(double value, const std::optional<QString>& displayName, Answer done) {
    set(QStringLiteral("gain"), numberText(value), displayName, std::move(done));
}
void BetterDisplayClient::setGamma(double value, const std::optional<QString>& displayName, Answer done) {
    set(QStringLiteral("gamma"), numberText(value), displayName, std::move(done));
}
void BetterDisplayClient::setNightShift(bool on, Answer done) {
    set(QStringLiteral("nightShift"), onOff(on), std::nullopt, std::move(done));
}
void BetterDisplayClient::setNightShiftValue(double value, Answer done) {
    set(QStringLiteral("nightShiftValue"), numberText(value), std::nullopt, std::move(done));
}
void BetterDisplayClient::setDarkMode(bool on, Answer done) {
    set(QStringLiteral("darkMode"), onOff(on), std::nullopt, std::move(done));
}
void BetterDisplayClient::setTrueTone(bool on, Answer done) {
    set(QStringLiteral("trueTone"), onOff(on), std::nullopt, std::move(done));
}

void BetterDisplayClient::getValue(const QString& key, const std::optional<QString>& displayName, Answer done) {
    QStringList arguments{QStringLiteral("get"), QLatin1Char('-') + key};
    if (displayName) arguments << QStringLiteral("-name=") + *displayName;
    run(arguments, std::move(done));
}

QList<QStringList> BetterDisplayClient::profileCommands(const DisplayProfile& p, const std::optional<QString>& name) {
    QList<QStringList> commands;
    auto number = [&](const char* key, const std::optional<double>& value, const std::optional<QString>& display) {
        if (value) commands << setCommand(QLatin1String(key), numberText(*value), display);
    };
    auto flagged = [&](const char* key, const std::optional<bool>& value) {
        if (value) commands << setCommand(QLatin1String(key), onOff(*value), std::nullopt);
    };
    number("brightness", p.brightness, name);
    number("temperature", p.temperature, name);
    number("contrast", p.contrast, name);
    number("gain", p.gain, name);
    number("gamma", p.gamma, name);
    flagged("nightShift", p.nightShift);
    number("nightShiftValue", p.nightShiftValue, std::nullopt);
    flagged("darkMode", p.darkMode);
    flagged("trueTone", p.trueTone);
    return commands;
}

void BetterDisplayClient::applyProfile(const DisplayProfile& profile, const std::optional<QString>& displayName,
                                       std::function<void(ApplyOutcome)> done) {
    if (!done) done = [](ApplyOutcome) {};
    ApplyOutcome outcome;
    outcome.available = detectBinary().has_value();
    runSequence(profileCommands(profile, displayName), outcome, std::move(done));
}

// One command at a time; a command that gives no answer does not stop the ones after it.
void BetterDisplayClient::runSequence(QList<QStringList> commands, ApplyOutcome outcome,
                                      std::function<void(ApplyOutcome)> done) {
    if (commands.isEmpty()) {
        QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
        return;
    }
    const QStringList next = commands.takeFirst();
    const QString key = next.value(1).mid(1).section(QLatin1Char('='), 0, 0);
    QPointer<BetterDisplayClient> self = this;
    perform(next, [self, key, commands, outcome, done](DisplayUtility::Answer answer) mutable {
        outcome.settings.append({key, answer ? std::nullopt : std::optional<PlatformError>(answer.error())});
        if (self) self->runSequence(std::move(commands), outcome, std::move(done));
    });
}

qsizetype BetterDisplayClient::ApplyOutcome::unanswered() const {
    return std::count_if(settings.cbegin(), settings.cend(), [](const SettingOutcome& s) { return s.error.has_value(); });
}

bool BetterDisplayClient::ApplyOutcome::complete() const {
    return available && std::none_of(settings.cbegin(), settings.cend(), [](const SettingOutcome& s) {
               return s.error && s.error->kind != PlatformError::Kind::notAvailable;
           });
}

void BetterDisplayClient::isProAvailable(std::function<void(bool)> done) {
    run({QStringLiteral("get"), QStringLiteral("-proAvailable")},
        [done](std::optional<QString> answer) { done(flag(answer) == true); });
}

QString BetterDisplayClient::numberText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return QString::number(value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<bool> BetterDisplayClient::flag(const std::optional<QString>& answer) {
    if (!answer) return std::nullopt;
    const QString word = answer->trimmed().toLower();
    if (word == QLatin1String("on") || word == QLatin1String("1") || word == QLatin1String("true")) return true;
    if (word.isEmpty() || word == QLatin1String("off") || word == QLatin1String("0") || word == QLatin1String("false"))
        return false;
    return std::nullopt;
}
