/*
 * Reads the sound settings with their defaults and turns the page's actions into queued store
 * writes. The controller adds operations to the queue, which starts the next one when the running
 * one calls done. Operations look at the settings when they run, so they see what earlier writes
 * have changed.
 */
#include "Halden/Settings/Voice/OndelSoundsModel.h"

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelSoundPreview.h"

namespace OndelSoundsModel {

namespace {
const OndelSetting* find(const QList<OndelSetting>& settings, const QString& key) {
    for (const OndelSetting& s : settings)
        if (s.key == key) return &s;
    return nullptr;
}
} // namespace

bool effectsOn(const QList<OndelSetting>& settings) {
    const OndelSetting* s = find(settings, effectsKey);
    // Off needs a boolean that is false; a missing setting or one of another kind counts as on.
    return !(s && s->value.kind == OndelSettingValue::Kind::boolean) || s->value.flag;
}

double volume(const QList<OndelSetting>& settings) {
    const OndelSetting* s = find(settings, volumeKey);
    return s && s->value.kind == OndelSettingValue::Kind::number ? s->value.number : 0.5;
}

OndelSoundSet theme(const QList<OndelSetting>& settings) {
    const OndelSetting* s = find(settings, themeKey);
    if (s && s->value.kind == OndelSettingValue::Kind::string)
        if (const auto set = OndelSoundSets::fromRawValue(s->value.text)) return *set;
    return OndelSoundSet::classic;
}

} // namespace OndelSoundsModel

void OndelWriteQueue::enqueue(Operation operation) {
    m_operations.push_back(std::move(operation));
    if (!m_running) next();
}

void OndelWriteQueue::next() {
    if (m_operations.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    Operation operation = std::move(m_operations.front());
    // Taken out before it runs, because an operation may call done at once and so enter next()
    // again.
    m_operations.pop_front();
    // The callback holds the queue, which therefore lives until the waiting operations have run,
    // even if its controller is gone.
    auto self = shared_from_this();
    operation([self] { self->next(); });
}

namespace SM = OndelSoundsModel;

OndelSoundsController::OndelSoundsController(OndelEngineStore& store, OndelSoundPreview& preview) : m_store(&store), m_preview(&preview) {}

void OndelSoundsController::setEffects(bool on) {
    QPointer<OndelEngineStore> store = m_store;
    m_queue->enqueue([store, on](std::function<void()> done) {
        // Without the store there is nothing to write, but done must still be called or the queue
        // would stand still.
        if (!store) return done();
        store->set(SM::effectsKey, OndelSettingValue::boolean(on), done);
    });
}

void OndelSoundsController::commitVolume(double volume) {
    QPointer<OndelEngineStore> store = m_store;
    QPointer<OndelSoundPreview> preview = m_preview;
    m_queue->enqueue([store, preview, volume](std::function<void()> done) {
        if (!store || !SM::effectsOn(store->settings())) return done();
        store->set(SM::volumeKey, OndelSettingValue::fromNumber(volume), [store, preview, volume, done] {
            // The set is read after the write has called back, while the volume is the one just
            // committed.
            if (store && preview) preview->play(SM::theme(store->settings()), volume, true);
            done();
        });
    });
}

void OndelSoundsController::choose(OndelSoundSet set) {
    preview(set);
    QPointer<OndelEngineStore> store = m_store;
    m_queue->enqueue([store, set](std::function<void()> done) {
        if (!store) return done();
        auto writeTheme = [store, set, done] {
            // A missing theme reads as Classic, so picking Classic then writes nothing.
            if (!store || SM::theme(store->settings()) == set) return done();
            store->set(SM::themeKey, OndelSettingValue::string(OndelSoundSets::rawValue(set)), done);
        };
        if (SM::effectsOn(store->settings())) return writeTheme();
        // The theme write follows as the callback and passes done on, so both writes take one
        // place in the queue.
        store->set(SM::effectsKey, OndelSettingValue::boolean(true), writeTheme);
    });
}

void OndelSoundsController::preview(OndelSoundSet set) {
    if (m_preview && m_store) m_preview->play(set, SM::volume(m_store->settings()), false);
}
