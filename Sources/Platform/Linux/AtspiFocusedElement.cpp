#include "Platform/Linux/AtspiFocusedElement.h"

#include <QDeadlineTimer>
#include <QList>

#include <atspi/atspi.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Owns one reference of a GObject.
template <class T> struct Ref {
    T* object = nullptr;
    explicit Ref(T* o = nullptr) : object(o) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : object(other.object) { other.object = nullptr; }
    Ref& operator=(Ref&& other) noexcept {
        std::swap(object, other.object);
        return *this;
    }
    ~Ref() {
        if (object) g_object_unref(object);
    }
    T* get() const { return object; }
    T* release() {
        T* o = object;
        object = nullptr;
        return o;
    }
    explicit operator bool() const { return object != nullptr; }
};

// Runs one call that may report a GError; false (and the error freed) when it failed.
bool succeeded(GError* error) {
    if (!error) return true;
    g_error_free(error);
    return false;
}

std::optional<QString> takeText(gchar* text, GError* error) {
    const bool ok = succeeded(error);
    if (!text) return std::nullopt;
    QString out = QString::fromUtf8(text);
    g_free(text);
    if (!ok) return std::nullopt;
    return out;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

// The descendant in the focused state, depth first with active windows first; none past the deadline.
AtspiAccessible* findFocused(AtspiAccessible* node, int depth, const QDeadlineTimer& deadline) {
    if (deadline.hasExpired()) return nullptr;
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (states && depth > 0 && atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (depth >= AtspiFocusedElement::maximumDepth) return nullptr;
    // A focused element is on screen: hidden subtrees are not searched (an application's windows always are).
    if (depth > 1 && states && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING)) return nullptr;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (!succeeded(error) || count <= 0) return nullptr;
    std::vector<Ref<AtspiAccessible>> children;
    for (gint i = 0; i < count && !deadline.hasExpired(); ++i) {
        error = nullptr;
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, &error));
        if (!succeeded(error) || !child) continue;
        // The application's active window is searched first.
        if (depth == 0 && hasState(child.get(), ATSPI_STATE_ACTIVE)) children.insert(children.begin(), std::move(child));
        else children.push_back(std::move(child));
    }
    for (const Ref<AtspiAccessible>& child : children)
        if (AtspiAccessible* found = findFocused(child.get(), depth + 1, deadline)) return found;
    return nullptr;
}

FocusedElementText readElement(AtspiAccessible* element) {
    FocusedElementText out;
    GError* error = nullptr;
    if (Ref<AtspiText> text{atspi_accessible_get_text_iface(element)}) {
        const gint count = atspi_text_get_character_count(text.get(), &error);
        if (succeeded(error) && count >= 0) {
            error = nullptr;
            gchar* contents = atspi_text_get_text(text.get(), 0, count, &error);
            out.contents = takeText(contents, error);
        }
        error = nullptr;
        const gint selections = atspi_text_get_n_selections(text.get(), &error);
        if (succeeded(error) && selections > 0) {
            error = nullptr;
            AtspiRange* range = atspi_text_get_selection(text.get(), 0, &error);
            if (succeeded(error) && range) {
                error = nullptr;
                gchar* selected = atspi_text_get_text(text.get(), range->start_offset, range->end_offset, &error);
                out.selection = takeText(selected, error);
            }
            if (range) g_boxed_free(ATSPI_TYPE_RANGE, range);
        }
    }
    error = nullptr;
    gchar* description = atspi_accessible_get_description(element, &error);
    out.description = takeText(description, error);
    error = nullptr;
    gchar* name = atspi_accessible_get_name(element, &error);
    out.name = takeText(name, error);
    return out;
}

} // namespace

AtspiFocusedElement::~AtspiFocusedElement() {
    if (m_context) g_main_context_unref(m_context);
}

bool AtspiFocusedElement::connect() {
    if (m_tried) return m_connected;
    m_tried = true;
    // atspi_init answers 2 without an accessibility bus; nothing else of the library may be called then.
    const int result = atspi_init();
    if (result != 0 && result != 1) return false;
    m_context = g_main_context_new();
    atspi_set_main_context(m_context);
    m_connected = true;
    return true;
}

// Notices the bus sent meanwhile (cache updates) are taken in before a query.
void AtspiFocusedElement::drainEvents() {
    while (g_main_context_iteration(m_context, FALSE)) {
    }
}

bool AtspiFocusedElement::isTrusted() {
    std::lock_guard lock(m_mutex);
    if (!connect()) return false;
    drainEvents();
    atspi_set_timeout(1000, 1000);
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return false;
    GError* error = nullptr;
    atspi_accessible_get_child_count(desktop.get(), &error);
    return succeeded(error);
}

std::optional<FocusedElementText> AtspiFocusedElement::focusedElement(qint64 pid, int timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (!connect() || pid <= 0) return std::nullopt;
    drainEvents();
    const QDeadlineTimer deadline(timeoutMs);
    atspi_set_timeout(std::max(timeoutMs, 1), std::max(timeoutMs, 1));
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return std::nullopt;
    atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_NONE);
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (!succeeded(error)) return std::nullopt;
    for (gint i = 0; i < count && !deadline.hasExpired(); ++i) {
        error = nullptr;
        Ref<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (!succeeded(error) || !application) continue;
        error = nullptr;
        const guint applicationPid = atspi_accessible_get_process_id(application.get(), &error);
        if (!succeeded(error) || qint64(applicationPid) != pid) continue;
        // Values are read fresh: this connection's cache is not kept up to date between queries.
        atspi_accessible_set_cache_mask(application.get(), ATSPI_CACHE_NONE);
        Ref<AtspiAccessible> focused(findFocused(application.get(), 0, deadline));
        if (focused) return readElement(focused.get());
    }
    return std::nullopt;
}
