// libecal (GLib) first: its headers use names that Qt defines as macros.
#include <libecal/libecal.h>

#include "Platform/Linux/Eds/EdsCalendarStore.h"

#include "Platform/Linux/Eds/EdsEventMapping.h"

#include <QSet>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

QString text(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

struct Fetch {
    QDateTime from;
    QDateTime to;
    CalendarStore::Done done;
};

// One connected calendar and the view that reports its changes.
struct Calendar {
    // Declared before the view, so the view is released first and the client last.
    Ref<ECalClient> client;
    Ref<ECalClientView> view;
    QString address; // the calendar's own address for the user, lower-cased
};

} // namespace

// Everything the store's thread works with. Other threads reach it through `queue` and `changed`
// under `mutex`, through `ending`, and through sources put on `context`.
struct EdsCalendarStore::State {
    const int timeoutSeconds;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    // Cancelled by the store's destructor. Waits and blocking calls watch it, so that shutting
    // down does not sit out their time-outs.
    GCancellable* ending = g_cancellable_new();
    std::thread thread;

    std::mutex mutex;
    std::deque<Fetch> queue;
    std::function<void()> changed;

    // Touched only on the store's thread.
    bool draining = false;
    Ref<ESourceRegistry> registry;
    std::map<QString, Calendar> calendars;

    explicit State(int timeout) : timeoutSeconds(timeout) {}
    ~State() {
        g_object_unref(ending);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void run() {
        // GLib delivers the answers and signals of objects made on this thread to its default
        // context, so this comes before any of them is made.
        g_main_context_push_thread_default(context);
        if (!g_cancellable_is_cancelled(ending)) g_main_loop_run(loop);
        // Released while the context is still the thread's default. The iterations after it
        // dispatch what is left, including the `drain` of a fetch queued just before the end, so
        // its `done` is still called.
        calendars.clear();
        registry.reset();
        while (g_main_context_iteration(context, FALSE)) {}
        g_main_context_pop_thread_default(context);
    }

    static gboolean drain(gpointer data) {
        static_cast<State*>(data)->drainQueue();
        return G_SOURCE_REMOVE;
    }

    // A nested iteration (waiting for an answer) may come back here: the outer call takes the next fetch.
    void drainQueue() {
        if (draining) return;
        draining = true;
        while (true) {
            Fetch next;
            {
                // The lock covers only taking the fetch. Reading can take long, and `done` may
                // call `fetch` again, which locks the same non-recursive mutex.
                std::lock_guard lock(mutex);
                if (queue.empty()) break;
                next = std::move(queue.front());
                queue.pop_front();
            }
            next.done(read(next.from, next.to));
        }
        // A fetch pushed after the queue was found empty is not lost: its own `drain` waits on the
        // context and runs after this.
        draining = false;
    }

    // Calls a copy of the handler with the lock released, so the handler may call `fetch` or
    // `setChangeHandler`. A handler replaced at that moment can still be called once more.
    void reportChange() {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex);
            handler = changed;
        }
        if (handler) handler();
    }
    static void onChange(gpointer, gpointer data) { static_cast<State*>(data)->reportChange(); }
    static void onObjects(gpointer, gpointer, gpointer data) { static_cast<State*>(data)->reportChange(); }

    // Runs this thread's context until `done` says so or the time-out passes; then cancels `cancellable` and
    // waits for the call to end.
    void await(const std::function<bool()>& done, GCancellable* cancellable) {
        bool late = false;
        GSource* timer = g_timeout_source_new_seconds(guint(timeoutSeconds));
        g_source_set_callback(timer, [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &late, nullptr);
        // The timer sits on the same context, so its firing wakes the blocking iteration. Ending
        // the store wakes it too, as the destructor puts a source on this context right after
        // cancelling `ending`.
        g_source_attach(timer, context);
        while (!done() && !late && !g_cancellable_is_cancelled(ending)) g_main_context_iteration(context, TRUE);
        // The callback writes to `late` on this stack frame, so the timer must be gone before
        // returning.
        g_source_destroy(timer);
        g_source_unref(timer);
        if (done()) return;
        // The call's callback writes into the caller's local struct, so returning before it has
        // run would leave it a dangling pointer.
        g_cancellable_cancel(cancellable);
        while (!done()) g_main_context_iteration(context, TRUE);
    }

    // Opens the registry once and keeps it. A failure stores nothing, so the next fetch tries
    // again, with the full time-out.
    bool ensureRegistry() {
        if (registry) return true;
        struct Opening {
            bool done = false;
            ESourceRegistry* registry = nullptr;
        } opening;
        const Ref<GCancellable> cancellable(g_cancellable_new());
        // Ties this call to `ending` while leaving it a cancellable of its own: a time-out then
        // cancels this call alone. If `ending` is already cancelled, the callback runs at once.
        const gulong link = g_cancellable_connect(ending, G_CALLBACK(+[](GCancellable*, gpointer c) {
            g_cancellable_cancel(static_cast<GCancellable*>(c));
        }), cancellable.get(), nullptr);
        e_source_registry_new(cancellable.get(), [](GObject*, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Opening*>(data);
            o->registry = e_source_registry_new_finish(result, nullptr);
            o->done = true;
        }, &opening);
        await([&] { return opening.done; }, cancellable.get());
        g_cancellable_disconnect(ending, link);
        if (!opening.registry) return false;
        Ref<ESourceRegistry> opened(opening.registry);
        // Without the registry service the object is made all the same, but empty: a running one always holds
        // the built-in sources.
        GList* sources = e_source_registry_list_sources(opened.get(), nullptr);
        const bool answered = sources != nullptr;
        g_list_free_full(sources, g_object_unref);
        if (!answered) return false;
        registry = std::move(opened);
        for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
            g_signal_connect(registry.get(), signal, G_CALLBACK(onChange), this);
        return true;
    }

    // Connects on first use and keeps the connection, and a view that reports the calendar's changes.
    Calendar* connect(ESource* source) {
        const QString uid = text(e_source_get_uid(source));
        // The pointer stays valid while other calendars are added, as map nodes do not move; it
        // ends when `read` erases the entry.
        if (auto found = calendars.find(uid); found != calendars.end()) return &found->second;
        struct Connecting {
            bool done = false;
            EClient* client = nullptr;
        } connecting;
        const Ref<GCancellable> cancellable(g_cancellable_new());
        e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(timeoutSeconds), cancellable.get(),
                             [](GObject*, GAsyncResult* result, gpointer data) {
                                 auto* c = static_cast<Connecting*>(data);
                                 c->client = e_cal_client_connect_finish(result, nullptr);
                                 c->done = true;
                             }, &connecting);
        await([&] { return connecting.done; }, cancellable.get());
        if (!connecting.client) return nullptr;
        Calendar calendar;
        calendar.client.reset(E_CAL_CLIENT(connecting.client));
        // Times without a zone of their own are taken in this zone, the same one `addInstance`
        // hands to the mapping.
        e_cal_client_set_default_timezone(calendar.client.get(), EdsEventMapping::systemZone());
        gchar* address = nullptr;
        if (e_client_get_backend_property_sync(E_CLIENT(connecting.client), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS,
                                               &address, ending, nullptr))
            calendar.address = text(address).trimmed().toLower();
        g_free(address);
        ECalClientView* view = nullptr;
        // "#t" matches every object. Without a view the calendar is still kept and read, but its
        // changes go unreported.
        if (e_cal_client_get_view_sync(calendar.client.get(), "#t", &view, ending, nullptr) && view) {
            calendar.view.reset(view);
            e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr); // changes only, not the contents
            for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(view, signal, G_CALLBACK(onObjects), this);
            e_cal_client_view_start(view, nullptr);
        }
        return &calendars.insert_or_assign(uid, std::move(calendar)).first->second;
    }

    // The addresses of the mail identities, lower-cased so that the `contains` check in `read`
    // ignores case. `ensureRegistry` must have succeeded before.
    QStringList identities() {
        QStringList addresses;
        GList* sources = e_source_registry_list_sources(registry.get(), E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* item = sources; item; item = item->next) {
            auto* identity = static_cast<ESourceMailIdentity*>(
                e_source_get_extension(E_SOURCE(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            const QString address = text(e_source_mail_identity_get_address(identity)).trimmed().toLower();
            if (!address.isEmpty()) addresses << address;
        }
        g_list_free_full(sources, g_object_unref);
        return addresses;
    }

    StoreCalendar describe(ESource* source) {
        StoreCalendar calendar{text(e_source_get_uid(source)), text(e_source_get_display_name(source)), {}};
        if (const char* parent = e_source_get_parent(source)) {
            if (ESource* account = e_source_registry_ref_source(registry.get(), parent)) {
                calendar.source = text(e_source_get_display_name(account));
                g_object_unref(account);
            }
        }
        return calendar;
    }

    struct Instances {
        QStringList addresses;
        QString calendarID;
        QList<StoreEvent>* events;
    };

    // Called once per occurrence, not per event: a weekly meeting in a 14-day range gives two
    // entries. TRUE asks for the next one; FALSE would stop the calendar there.
    static gboolean addInstance(ICalComponent* event, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**) {
        auto* instances = static_cast<Instances*>(data);
        instances->events->append(EdsEventMapping::fromInstance(event, start, end, instances->addresses,
                                                                instances->calendarID, EdsEventMapping::systemZone()));
        return TRUE;
    }

    CalendarSnapshot read(const QDateTime& from, const QDateTime& to) {
        CalendarSnapshot snapshot;
        if (!ensureRegistry()) return snapshot;
        // Set once the registry answers. A calendar that cannot be connected later does not undo
        // it: it is listed, without events.
        snapshot.reachable = true;
        const QStringList addresses = identities();
        QSet<QString> listed;
        GList* sources = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            ESource* source = E_SOURCE(item->data);
            const StoreCalendar calendar = describe(source);
            snapshot.calendars.append(calendar);
            listed.insert(calendar.id);
            Calendar* connected = connect(source);
            if (!connected) continue;
            // A copy for each calendar, so the address added below does not count as the user's in
            // the next one.
            Instances instances{addresses, calendar.id, &snapshot.events};
            if (!connected->address.isEmpty() && !instances.addresses.contains(connected->address))
                instances.addresses << connected->address;
            // Synchronous, so `instances` may live on the stack. Whole seconds are passed:
            // 10:00:00.900 becomes 10:00:00.
            e_cal_client_generate_instances_sync(connected->client.get(), time_t(from.toSecsSinceEpoch()),
                                                 time_t(to.toSecsSinceEpoch()), ending, addInstance, &instances);
        }
        g_list_free_full(sources, g_object_unref);
        // Calendars that were removed or disabled meanwhile.
        for (auto it = calendars.begin(); it != calendars.end();)
            it = listed.contains(it->first) ? std::next(it) : calendars.erase(it);
        return snapshot;
    }
};

// The thread starts only after `m_state` is built and gets a plain pointer, which holds because
// the destructor joins before releasing it.
EdsCalendarStore::EdsCalendarStore(int timeoutSeconds) : m_state(std::make_unique<State>(timeoutSeconds)) {
    m_state->thread = std::thread([state = m_state.get()] { state->run(); });
}

// Cancels first to cut waits short, then quits the loop, then joins; only then is the state freed.
// Must not run on the store's own thread, such as inside `done`, since a thread cannot join
// itself.
EdsCalendarStore::~EdsCalendarStore() {
    g_cancellable_cancel(m_state->ending);
    // Through the context, so that a loop that has not begun yet still ends.
    g_main_context_invoke(m_state->context, [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }, m_state->loop);
    m_state->thread.join();
}

// Queues first, so that `drain` finds the fetch. When called from inside `done`, `drain` runs at
// once and returns because `draining` is set; the outer loop then takes the fetch.
void EdsCalendarStore::fetch(const QDateTime& from, const QDateTime& to, Done done) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue.push_back({from, to, std::move(done)});
    }
    g_main_context_invoke(m_state->context, &State::drain, m_state.get());
}

// Replaces the previous handler; an empty function switches reports off, as `reportChange` tests
// it before calling.
void EdsCalendarStore::setChangeHandler(std::function<void()> changed) {
    std::lock_guard lock(m_state->mutex);
    m_state->changed = std::move(changed);
}
