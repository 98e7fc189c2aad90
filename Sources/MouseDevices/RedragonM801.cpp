/*
 * Carries out the mouse operations as feature-report traffic, using M801Protocol to build reports
 * and judge answers. Public methods take m_lock for their whole run and build on private steps,
 * which expect it to be held already. Reads pass through read(), readOnce() and readBlock(), and
 * all outgoing reports through send(), which opens the connection on first use. Steps report a
 * Failure, which error() turns into the public error type. Changing a profile runs in a fixed
 * order: read, plan, back up, write, verify, and on failure write the old bytes and verify again.
 */
#include "MouseDevices/RedragonM801.h"

#include "HaldenCore/Services/ConfigBackup.h"
#include "MouseDevices/M801Backup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <thread>

Q_LOGGING_CATEGORY(lcMouseDevices, "com.quorlin.app.MouseDevices")

using namespace M801Protocol;

// The failure type of the private steps. When `stale` is set, its text describes the rejected
// answer and replaces `error` in what the caller finally sees.
struct RedragonM801::Failure {
    MouseDeviceError error;
    std::optional<QString> stale; // the answer failed the validity rule; read() tries again
};

namespace {

constexpr quint16 currentProfileAddress = 0x002C;

// Reads past the end give 0, so short data needs no length check by the caller. A negative index
// is not handled.
quint8 byteAt(const QByteArray& bytes, int index) { return index < bytes.size() ? quint8(bytes[index]) : 0; }

// Picks the changes of the given kinds and keeps their order from the plan.
QList<Change> group(const QList<Change>& plan, std::initializer_list<Kind> kinds) {
    QList<Change> picked;
    for (const Change& c : plan)
        if (std::find(kinds.begin(), kinds.end(), c.block.kind) != kinds.end()) picked.append(c);
    return picked;
}

} // namespace

RedragonM801::Options RedragonM801::Options::standard() {
    Options o;
    o.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    o.clock = [] { return QDateTime::currentDateTimeUtc(); };
    o.backupFolder = [] { return ConfigBackup::directory(QStringLiteral("Mouse")); };
    return o;
}

RedragonM801::RedragonM801(std::unique_ptr<HidConnection> connection, Options options)
    : m_connection(std::move(connection)), m_options(std::move(options)) {}

RedragonM801::~RedragonM801() {
    // The connection is opened lazily, so a driver that never sent a report has nothing to close.
    if (m_isOpen) m_connection->close();
}

MouseCapabilities RedragonM801::m801Capabilities() {
    MouseCapabilities c;
    c.profileCount = 5;
    c.buttonNames = {QStringLiteral("Left Button"), QStringLiteral("Right Button"), QStringLiteral("Wheel Click")};
    // Three names before this loop, six from it and two after make eleven, matching the number of
    // entries in buttonIndices.
    for (int n = 4; n <= 9; ++n) c.buttonNames.append(QStringLiteral("Button %1").arg(n));
    c.buttonNames << QStringLiteral("Wheel Up") << QStringLiteral("Wheel Down");
    c.dpiStageCount = 5;
    c.dpiValues = dpiValues();
    c.pollingRates = {125, 250, 500, 1000};
    using E = MouseLightingEffect;
    c.lightingEffects = {E::off, E::steady, E::breathing, E::flashing, E::wave, E::rainbow};
    c.buttonActions = buttonActions();
    return c;
}

MouseCapabilities RedragonM801::capabilities() const { return m801Capabilities(); }

// --- public operations ----------------------------------------------------------------------------------------------

Result<int, MouseDeviceError> RedragonM801::currentProfile() {
    checkThread();
    std::lock_guard lock(m_lock);
    const auto current = readCurrentProfile();
    if (!current) return failure(error(current.error()));
    return byteAt(*current, 0) + 1;
}

Result<void, MouseDeviceError> RedragonM801::selectProfile(int profile) {
    if (profile < 1 || profile > 5) return failure(MouseDeviceError::invalidProfile(profile));
    checkThread();
    std::lock_guard lock(m_lock);
    const auto previous = readCurrentProfile();
    if (!previous) return failure(error(previous.error()));
    // The mouse stores an index from 0, the caller counts from 1: asking for profile 3 when the
    // stored byte is 2 returns here without writing anything.
    if (byteAt(*previous, 0) == profile - 1) return {};
    const auto switched = switchProfile(profile, *previous);
    if (switched) return {};
    // The switch may have failed after its write reached the mouse, so the old record is written
    // and committed again. If that works, the caller gets the original error; if not,
    // restoreFailed carries both reasons. This restore is not read back.
    Step<void> restored = sendWrite(currentProfileAddress, *previous);
    if (restored) restored = send(commit(1));
    if (restored) return failure(error(switched.error()));
    return failure(MouseDeviceError::restoreFailed(detail(switched.error()) + QStringLiteral("; then ") + detail(restored.error())));
}

Result<QList<MouseProfileSettings>, MouseDeviceError> RedragonM801::readProfiles() {
    checkThread();
    std::lock_guard lock(m_lock);
    const auto raw = read(settingsBlocks());
    if (!raw) return failure(error(raw.error()));
    // An answer starts with the 8-byte header, while the decoders expect block data alone.
    const auto data = [&](const Block& b) { return raw->value(b).mid(headerLength); };
    BlockMap stripped;
    for (const Block& b : settingsBlocks()) stripped.insert(b, data(b));
    QList<MouseProfileSettings> profiles;
    for (int p = 0; p < 5; ++p) {
        QList<QByteArray> bindings;
        for (const Block& b : buttonBlocks(p)) bindings.append(stripped.value(b));
        profiles.append(M801Protocol::profile(stripped.value(dpiStages(p)), stripped.value(rgb(p)), bindings,
                                              storedPollingCode(p, stripped)));
    }
    return profiles;
}

Result<void, MouseDeviceError> RedragonM801::apply(const MouseProfileSettings& wanted, int profile) {
    if (profile < 1 || profile > 5) return failure(MouseDeviceError::invalidProfile(profile));
    checkThread();
    std::lock_guard lock(m_lock);
    // Reads all known blocks, not just those of this profile, because the same answers go into the
    // backup. `raw` keeps the headers for that purpose; `data` is the stripped form used for
    // planning, restoring and comparing.
    const auto raw = read(knownBlocks());
    if (!raw) return failure(error(raw.error()));
    BlockMap data;
    for (auto it = raw->cbegin(); it != raw->cend(); ++it) data.insert(it.key(), it.value().mid(headerLength));

    const auto plan = changes(wanted, profile - 1, data);
    // A refused or empty plan ends here, before a backup is made or a byte is written.
    if (!plan) return failure(plan.error());
    if (plan->isEmpty()) return {};
    // The backup has to succeed before the first write; otherwise the mouse is left as it was.
    if (const auto saved = saveBackup(*raw); !saved) return failure(error(saved.error()));

    // The blocks around the lighting record are not written by this plan, but they are checked
    // against their earlier contents to catch a write that spilled over.
    const QList<Block> guards = rgbGuards(profile - 1);
    Step<void> done = write(*plan, data, false);
    if (done) done = verify(expected(*plan, data), guards, data);
    if (done) {
        qCInfo(lcMouseDevices).noquote() << QStringLiteral("Applied %1 change(s) to M801 profile %2").arg(plan->size()).arg(profile);
        return {};
    }
    const Failure first = done.error();
    qCWarning(lcMouseDevices).noquote()
        << QStringLiteral("M801 profile %1 write failed, restoring: %2").arg(profile).arg(detail(first));
    // Puts back the old bytes of the whole plan, including changes the failed run never reached,
    // since the point where it stopped is not tracked. Rewriting an untouched place stores what it
    // already held.
    Step<void> restored = write(*plan, data, true);
    if (restored) {
        BlockMap before;
        // Several changes may share a block; inserting it again just stores the same old contents.
        for (const Change& c : *plan) before.insert(c.block, data.value(c.block));
        restored = verify(before, guards, data);
    }
    if (restored) return failure(MouseDeviceError::writeFailed(detail(first)));
    // The mouse may now hold a mix of old and new settings, so both reasons are reported.
    qCCritical(lcMouseDevices).noquote()
        << QStringLiteral("M801 profile %1 restore failed: %2").arg(profile).arg(detail(restored.error()));
    return failure(MouseDeviceError::restoreFailed(detail(first) + QStringLiteral("; then ") + detail(restored.error())));
}

// --- transport ------------------------------------------------------------------------------------------------------

void RedragonM801::checkThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the check passes.
    // Where asserts are compiled out, a call from the main thread is logged and then goes on.
    if (m_options.allowMainThread || !app || QThread::currentThread() != app->thread()) return;
    qCCritical(lcMouseDevices) << "M801 traffic on the main thread";
    Q_ASSERT_X(false, "RedragonM801", "device calls block; run them off the main thread");
}

void RedragonM801::pause() {
    if (m_options.sleep) m_options.sleep(sessionPause);
}

RedragonM801::Step<void> RedragonM801::openIfNeeded() {
    if (m_isOpen) return {};
    const auto opened = m_connection->open();
    if (!opened) {
        const HidError& e = opened.error();
        const QString why = e.code == EACCES ? QStringLiteral("permission denied on ") + e.path : e.codeName();
        qCWarning(lcMouseDevices).noquote() << QStringLiteral("M801 open failed: %1").arg(why);
        // The precise reason goes to the log only; callers see notConnected. m_isOpen stays false,
        // so the next report tries to open again.
        return failure(Failure{MouseDeviceError::notConnected(), std::nullopt});
    }
    m_isOpen = true;
    return {};
}

namespace {
MouseDeviceError statusError(const HidError& e, const QString& what) {
    // A device that is gone or silent counts as disconnected. Other failures keep their code name
    // in the text.
    if (e.isGone() || e.isNotResponding()) return MouseDeviceError::notConnected();
    return MouseDeviceError::unexpectedResponse(what + QStringLiteral(" failed with ") + e.codeName());
}
} // namespace

RedragonM801::Step<void> RedragonM801::send(const QByteArray& report) {
    if (auto opened = openIfNeeded(); !opened) return opened;
    const auto sent = m_connection->sendFeatureReport(report);
    if (sent) return {};
    // Rebuilds the address for the error text from two bytes, low byte first: 49 04 becomes
    // 0x0449.
    const quint16 address = quint16(byteAt(report, 2) | (byteAt(report, 3) << 8));
    const QString what = QStringLiteral("sending %1 %2").arg(byteAt(report, 1), 2, 16, QLatin1Char('0')).arg(addressText(address));
    return failure(Failure{statusError(sent.error(), what), std::nullopt});
}

RedragonM801::Step<void> RedragonM801::sendWrite(quint16 address, const QByteArray& data) {
    const auto report = M801Protocol::write(address, data);
    // Empty data or more than 8 bytes gives no report, so this fails before anything is sent.
    if (!report) return failure(Failure{MouseDeviceError::unexpectedResponse(QStringLiteral("a write of %1 bytes").arg(data.size())), std::nullopt});
    return send(*report);
}

RedragonM801::Step<QByteArray> RedragonM801::readBlock(const Block& block) {
    // Reading takes two steps: the selector names the block, then the feature report fetches the
    // answer. Nothing else may be sent between them, which the lock held by the public methods
    // ensures.
    if (auto sent = send(readSelector(block)); !sent) return failure(sent.error());
    QByteArray buffer(reportSize(block), '\0');
    buffer[0] = char(reportId(block));
    buffer[1] = char(0xF2);
    const auto length = m_connection->getFeatureReport(buffer);
    if (!length) return failure(Failure{statusError(length.error(), QStringLiteral("reading ") + addressText(block.address)), std::nullopt});
    // Cuts the buffer to the length actually received, so that a short answer fails the length
    // rule instead of passing with zero padding.
    const QByteArray answer = buffer.left(std::clamp(*length, 0, int(buffer.size())));
    if (!isValidResponse(answer, block))
        return failure(Failure{MouseDeviceError::unexpectedResponse({}), addressText(block.address) + QStringLiteral(" answered ") + hex(answer)});
    return answer;
}

// Reads the blocks within one session and stops at the first failure. The end report is sent even
// if the begin report or a block failed, so the session is not left open on purpose. The earliest
// error wins: begin, then block, then end.
RedragonM801::Step<BlockMap> RedragonM801::readOnce(const QList<Block>& blocks) {
    const Step<void> begin = send(beginSession());
    pause();
    Step<BlockMap> got = BlockMap{};
    if (begin) {
        for (const Block& b : blocks) {
            auto answer = readBlock(b);
            if (!answer) {
                got = failure(answer.error());
                break;
            }
            got->insert(b, *answer);
        }
    }
    const Step<void> end = send(endSession());
    pause();
    if (!begin) return failure(begin.error());
    if (!got) return got;
    if (!end) return failure(end.error());
    return got;
}

RedragonM801::Step<BlockMap> RedragonM801::read(const QList<Block>& blocks) {
    for (int attempt = 1;; ++attempt) {
        auto got = readOnce(blocks);
        // Only a rejected answer leads to another attempt, and that repeats the whole list in a
        // new session, so blocks from different attempts are never mixed.
        if (got || !got.error().stale) return got;
        const QString stale = *got.error().stale;
        // With readAttempts at 3, rejections one and two are logged and retried, and the third is
        // returned. The text moves into the error and `stale` is cleared, so no caller takes it
        // for retryable.
        if (attempt >= readAttempts) return failure(Failure{MouseDeviceError::unexpectedResponse(stale), std::nullopt});
        qCInfo(lcMouseDevices).noquote() << QStringLiteral("M801 read attempt %1 rejected: %2").arg(attempt).arg(stale);
    }
}

RedragonM801::Step<QByteArray> RedragonM801::readCurrentProfile() {
    const auto got = read({M801Protocol::currentProfile()});
    if (!got) return failure(got.error());
    const QByteArray data = got->value(M801Protocol::currentProfile()).mid(headerLength);
    // Valid indices are 0 to 4. A larger one is refused here, so it is neither shown as a profile
    // number nor written back as the previous one.
    if (byteAt(data, 0) > 4)
        return failure(Failure{MouseDeviceError::unexpectedResponse(QStringLiteral("current profile index %1").arg(byteAt(data, 0))), std::nullopt});
    return data;
}

// --- writing --------------------------------------------------------------------------------------------------------

RedragonM801::Step<void> RedragonM801::switchProfile(int profile, const QByteArray& previous) {
    // The record is written as two bytes; the second is carried over from the previous contents.
    // Selecting profile 3 sends 02 followed by the old second byte.
    const char bytes[2] = {char(profile - 1), char(byteAt(previous, 1))};
    if (auto sent = sendWrite(currentProfileAddress, QByteArray(bytes, 2)); !sent) return sent;
    if (auto committed = send(commit(1)); !committed) return committed;
    // A sent report does not prove that the switch took effect, so the index is read back and
    // compared.
    const auto now = readCurrentProfile();
    if (!now) return failure(now.error());
    if (byteAt(*now, 0) + 1 != profile)
        return failure(Failure{MouseDeviceError::writeFailed(
                                   QStringLiteral("profile %1 is still active after selecting %2").arg(byteAt(*now, 0) + 1).arg(profile)),
                               std::nullopt});
    return {};
}

// Wraps `inside` in a begin and end report, each followed by a pause. If begin fails, `inside` is
// skipped but the end report is still sent, and the first error is the one returned.
RedragonM801::Step<void> RedragonM801::session(const std::function<Step<void>()>& inside) {
    const Step<void> begin = send(beginSession());
    pause();
    Step<void> body = begin ? inside() : Step<void>{};
    const Step<void> end = send(endSession());
    pause();
    if (!begin) return begin;
    if (!body) return body;
    return end;
}

RedragonM801::Step<void> RedragonM801::write(const QList<Change>& plan, const BlockMap& data, bool restoring) {
    // When restoring, the old bytes are cut from the earlier block data at the same offset and
    // length as the new ones, so both directions touch exactly the same addresses.
    const auto bytes = [&](const Change& c) { return restoring ? data.value(c.block).mid(c.offset, c.bytes.size()) : c.bytes; };
    // A change at offset 4 in a block at 0x0100 goes to 0x0104.
    const auto target = [](const Change& c) { return quint16(c.block.address + c.offset); };
    const auto writeAll = [&](const QList<Change>& changes) -> Step<void> {
        for (const Change& c : changes)
            if (auto sent = sendWrite(target(c), bytes(c)); !sent) return sent;
        return {};
    };

    // DPI changes share one session and one commit, sent only after all their writes succeeded.
    if (const QList<Change> dpi = group(plan, {Kind::dpiStages}); !dpi.isEmpty()) {
        const auto written = session([&]() -> Step<void> {
            if (auto all = writeAll(dpi); !all) return all;
            return send(commit(2));
        });
        if (!written) return written;
    }
    // Polling changes are written and committed without a session around them.
    if (const QList<Change> polling = group(plan, {Kind::pollingFirst, Kind::pollingLast}); !polling.isEmpty()) {
        if (auto all = writeAll(polling); !all) return all;
        if (auto committed = send(commit(8)); !committed) return committed;
    }
    for (const Change& c : group(plan, {Kind::rgb})) {
        const auto written = session([&]() -> Step<void> {
            const QByteArray record = bytes(c);
            // The 7-byte record goes out as two writes, six bytes and then one at address + 6,
            // before a single commit. A record shorter than 7 bytes would leave the second write
            // empty, and sendWrite() refuses that.
            if (auto head = sendWrite(target(c), record.left(6)); !head) return head;
            if (auto tail = sendWrite(quint16(target(c) + 6), record.mid(6, 1)); !tail) return tail;
            return send(commit(4));
        });
        if (!written) return written;
    }
    // Button bindings come last, with neither a session nor a commit. An earlier failure returns
    // before this point, leaving the bindings unwritten.
    return writeAll(group(plan, {Kind::button}));
}

RedragonM801::Step<void> RedragonM801::verify(const BlockMap& expectedContents, const QList<Block>& guards, const BlockMap& data) {
    BlockMap wanted = expectedContents;
    // Guards are expected to hold exactly what they held before the write.
    for (const Block& g : guards)
        if (data.contains(g)) wanted.insert(g, data.value(g));
    QList<Block> blocks;
    // Walking knownBlocks() gives the readback a fixed order, which a hash map does not have. A
    // block outside that list would not be checked.
    for (const Block& b : knownBlocks())
        if (wanted.contains(b)) blocks.append(b);
    const auto got = read(blocks);
    if (!got) return failure(got.error());
    QStringList mismatches;
    // Compares whole blocks, so a changed byte beside the written ones also counts. All differing
    // addresses are collected before failing.
    for (const Block& b : blocks)
        if (got->value(b).mid(headerLength) != wanted.value(b)) mismatches.append(addressText(b.address));
    if (mismatches.isEmpty()) return {};
    return failure(Failure{MouseDeviceError::unexpectedResponse(QStringLiteral("readback differs at ") + mismatches.join(QStringLiteral(", "))),
                           std::nullopt});
}

RedragonM801::Step<void> RedragonM801::saveBackup(const BlockMap& raw) {
    const QString folder = m_options.backupFolder ? m_options.backupFolder() : ConfigBackup::directory(QStringLiteral("Mouse"));
    const QDateTime instant = m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
    // A connection without a device number is saved as 0.
    const auto saved = M801Backup::save(folder, raw, instant, m_connection->deviceNumber().value_or(0));
    if (saved) return {};
    return failure(Failure{MouseDeviceError::writeFailed(QStringLiteral("couldn't save a backup first (") + saved.error().description() +
                                                         QLatin1Char(')')),
                           std::nullopt});
}

// --- errors ---------------------------------------------------------------------------------------------------------

MouseDeviceError RedragonM801::error(const Failure& f) {
    // The stale text is preferred because readBlock() leaves the message in `error` empty.
    if (f.stale) return MouseDeviceError::unexpectedResponse(*f.stale);
    return f.error;
}

// Gives a short phrase for use inside a longer message, such as the two reasons joined by "; then
// " when a restore fails.
QString RedragonM801::detail(const Failure& f) {
    const MouseDeviceError e = error(f);
    switch (e.kind()) {
    case MouseDeviceError::Kind::invalidProfile: return QStringLiteral("no profile %1").arg(e.profile());
    case MouseDeviceError::Kind::notConnected: return QStringLiteral("the mouse disconnected");
    default: return e.text();
    }
}
