#include "Platform/X11/X11ClientPid.h"

#include "Platform/X11/XcbConnection.h"

#include <xcb/res.h>

#include <vector>

namespace X11ClientPid {

QList<std::optional<qint32>> ofOwners(xcb_connection_t* c, const QList<xcb_window_t>& windows) {
    QList<std::optional<qint32>> pids(windows.size());
    // A request of a missing extension would close the connection: ask only when the server has it.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present) return pids;
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(size_t(windows.size()));
    for (xcb_window_t window : windows) {
        // Any resource of a client names that client.
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(c, 1, &spec));
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        xcb_generic_error_t* error = nullptr; // a window gone, or a server older than the client-id query
        XcbPtr<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookies[size_t(i)], &error));
        std::free(error);
        if (!reply) continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
            if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
            if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
            const quint32 pid = *xcb_res_client_id_value_value(it.data);
            if (pid > 0) pids[i] = qint32(pid);
        }
    }
    return pids;
}

std::optional<qint32> ofOwner(xcb_connection_t* c, xcb_window_t window) {
    if (!window) return std::nullopt;
    return ofOwners(c, {window}).value(0);
}

} // namespace X11ClientPid
