// The desktop portal's FileChooser, over a private connection to the session bus.
//
// A request goes: subscribe to the Response signal on the path the portal will use for it
// (computed from our unique name and a token of ours, so that an answer that comes before the
// method's reply is not lost), call OpenFile or SaveFile, which returns at once with the
// request's path, then wait on a main context of this thread alone for the Response. The
// window's own thread never touches GLib.
#include "platform/chooser/Internal.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>

namespace plat::chooser::detail {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The first FileChooser version that knows the "directory" option.
constexpr uint32_t kDirectoryVersion = 3;

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using Connection = std::unique_ptr<GDBusConnection, GObjectUnref>;
using Cancellable = std::unique_ptr<GCancellable, GObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;

std::string errorText(const GError* e) { return e && e->message ? e->message : "unknown error"; }

// Everything one request's callbacks share with the waiting thread. The callbacks run on this
// thread's main context; `stop` is set from other threads as well.
struct Wait {
    GMainContext* context = nullptr;
    std::string handle;
    bool answered = false;  // a Response arrived
    bool vanished = false;  // the portal left the bus
    uint32_t code = 2;
    Variant results;
    std::atomic<bool> stop{false};
};

void onResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* params,
                gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    if (wait->answered || wait->handle != path || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) return;
    GVariant* results = nullptr;
    g_variant_get(params, "(u@a{sv})", &wait->code, &results);
    wait->results.reset(results);
    wait->answered = true;
}

void onVanished(GDBusConnection*, const gchar*, gpointer data) { static_cast<Wait*>(data)->vanished = true; }

std::string makeToken() {
    static std::atomic<uint32_t> counter{0};
    std::random_device seed;
    char text[48];
    std::snprintf(text, sizeof text, "kinoptic%u_%08x", counter.fetch_add(1) + 1, static_cast<unsigned>(seed()));
    return text;
}

// A bus text must be UTF-8; a name taken from a file's name need not be. Bytes that are not
// become U+FFFD (the name is only offered: the user sees and may change it).
std::string busText(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

GVariant* filterVariant(const Filter& filter) {
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const std::string& pattern : filter.patterns)
        g_variant_builder_add(&patterns, "(us)", 0u, busText(pattern).c_str());  // 0: a glob pattern
    return g_variant_new("(sa(us))", busText(filter.name).c_str(), &patterns);
}

// The OpenFile or SaveFile call's parameters: (parent_window, title, options).
GVariant* callParameters(const Request& request, const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (request.kind == Kind::OpenFiles) g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    if (request.kind == Kind::OpenFolder)
        g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    if (request.kind == Kind::SaveFile && !request.suggestedName.empty())
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(busText(request.suggestedName).c_str()));
    if (!request.folder.empty())
        g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder.c_str()));
    if (!request.filters.empty() && request.kind != Kind::OpenFolder) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        for (const Filter& filter : request.filters) g_variant_builder_add_value(&filters, filterVariant(filter));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        // The first type is the one shown first, as a helper program shows it.
        g_variant_builder_add(&options, "{sv}", "current_filter", filterVariant(request.filters.front()));
    }
    return g_variant_new("(ssa{sv})", parentWindowText(request.parentXid).c_str(), busText(request.title).c_str(),
                         &options);
}

// The FileChooser version the portal offers; 0 when it cannot be read.
uint32_t chooserVersion(GDBusConnection* bus, int timeoutMs, GCancellable* cancellable, Error* error) {
    GError* e = nullptr;
    Variant reply(g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                              g_variant_new("(ss)", kChooserInterface, "version"), G_VARIANT_TYPE("(v)"),
                                              G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &e));
    error->reset(e);
    if (!reply) return 0;
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    Variant value(inner);
    return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value.get()) : 0;
}

// Asks the portal to close the dialog of a request; no answer is awaited.
void closeRequest(GDBusConnection* bus, const std::string& handle) {
    g_dbus_connection_call(bus, kPortalName, handle.c_str(), kRequestInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

Result chosenPaths(GVariant* results) {
    Result result;
    result.backend = Backend::Portal;
    Variant uris(results ? g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY) : nullptr);
    size_t count = 0;
    const gchar** list = uris ? g_variant_get_strv(uris.get(), &count) : nullptr;
    for (size_t i = 0; i < count; ++i) {
        std::optional<std::string> path = pathFromUri(list[i]);
        if (path) result.paths.push_back(*path);
        else result.error = std::string("not a local file: ") + list[i];
    }
    g_free(list);
    if (result.paths.empty()) {
        result.status = Status::Failed;
        if (result.error.empty()) result.error = "the portal chose nothing";
    } else {
        result.status = Status::Chosen;
    }
    return result;
}

} // namespace

std::string requestPath(const std::string& uniqueName, const std::string& token) {
    std::string sender = uniqueName.empty() || uniqueName[0] != ':' ? uniqueName : uniqueName.substr(1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string parentWindowText(uint64_t xid) {
    if (xid == 0) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "x11:%llx", static_cast<unsigned long long>(xid));
    return text;
}

std::optional<std::string> pathFromUri(const std::string& uri) {
    if (g_ascii_strncasecmp(uri.c_str(), "file:", 5) != 0) return std::nullopt;
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    std::optional<std::string> local;
    if (path && (!host || g_ascii_strcasecmp(host, "localhost") == 0)) local = std::string(path);
    g_free(host);
    g_free(path);
    return local;
}

Result portalChoose(const Request& request, const std::string& busAddress, int timeoutMs, CancelSource* cancel,
                    bool* answered) {
    *answered = false;
    Result result;
    result.backend = Backend::Portal;
    result.status = Status::Failed;

    Cancellable cancellable(g_cancellable_new());
    Wait wait;
    wait.context = g_main_context_new();
    g_main_context_push_thread_default(wait.context);
    // Once set, cancel() cancels a call in progress and wakes the wait for the answer; the
    // portal is told to close its dialog further down, when the request's path is known.
    bool closable = !cancel || cancel->setCloser([&cancellable, &wait] {
        wait.stop = true;
        g_cancellable_cancel(cancellable.get());
        g_main_context_wakeup(wait.context);
    });

    GError* e = nullptr;
    Connection bus;
    if (closable)
        bus.reset(g_dbus_connection_new_for_address_sync(
            busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable.get(), &e));
    Error error(e);
    guint subscription = 0, watch = 0;
    std::string token = makeToken();

    if (!closable || wait.stop) {
        result.status = Status::Cancelled;
    } else if (!bus) {
        result.error = "no session bus: " + errorText(error.get());
    } else if (request.kind == Kind::OpenFolder &&
               chooserVersion(bus.get(), timeoutMs, cancellable.get(), &error) < kDirectoryVersion) {
        // A portal before version 3 would show a file dialog for a folder request.
        if (wait.stop) result.status = Status::Cancelled;
        else result.error = error ? "no portal: " + errorText(error.get()) : "the portal cannot choose folders";
    } else {
        wait.handle = requestPath(g_dbus_connection_get_unique_name(bus.get()), token);
        subscription = g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kRequestInterface, "Response",
                                                          wait.handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          onResponse, &wait, nullptr);
        const char* method = request.kind == Kind::SaveFile ? "SaveFile" : "OpenFile";
        e = nullptr;
        Variant reply(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, kChooserInterface, method,
                                                  callParameters(request, token), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable.get(), &e));
        error.reset(e);
        if (!reply) {
            if (wait.stop) {
                // The portal may have taken the request before the call was given up.
                closeRequest(bus.get(), wait.handle);
                result.status = Status::Cancelled;
            } else {
                result.error = "no portal: " + errorText(error.get());
            }
        } else {
            *answered = true;
            const gchar* handle = nullptr;
            g_variant_get(reply.get(), "(&o)", &handle);
            if (wait.handle != handle) {
                // A portal older than the handle_token convention picks its own path.
                g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
                wait.handle = handle;
                subscription = g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kRequestInterface,
                                                                  "Response", wait.handle.c_str(), nullptr,
                                                                  G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &wait, nullptr);
            }
            watch = g_bus_watch_name_on_connection(bus.get(), kPortalName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                   onVanished, &wait, nullptr);
            // From now on cancel() also asks the portal to close its dialog.
            GDBusConnection* connection = bus.get();
            std::string handlePath = wait.handle;
            if (cancel) {
                cancel->clearCloser();
                bool open = cancel->setCloser([connection, handlePath, &wait] {
                    closeRequest(connection, handlePath);
                    wait.stop = true;
                    g_main_context_wakeup(wait.context);
                });
                if (!open) {
                    // Cancelled while the call returned: the dialog is up, close it.
                    closeRequest(connection, handlePath);
                    wait.stop = true;
                }
            }
            while (!wait.answered && !wait.vanished && !wait.stop) g_main_context_iteration(wait.context, TRUE);
            if (wait.answered) {
                if (wait.code == 0) result = chosenPaths(wait.results.get());
                else if (wait.code == 1) result.status = Status::Cancelled;
                else result.error = "the portal ended the request";
            } else if (wait.stop) {
                result.status = Status::Cancelled;
            } else {
                result.error = "the portal left the bus";
            }
        }
    }

    if (cancel) cancel->clearCloser();
    if (watch) g_bus_unwatch_name(watch);
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    if (bus) {
        // Flushes the Close call, if any, before the connection goes.
        g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
        bus.reset();
    }
    // What the bus still queued for this context (signals, the watch's last words) holds
    // references; let it run and let go before the context goes.
    while (g_main_context_iteration(wait.context, FALSE)) {
    }
    g_main_context_pop_thread_default(wait.context);
    g_main_context_unref(wait.context);
    return result;
}

} // namespace plat::chooser::detail
