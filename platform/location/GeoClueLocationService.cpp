/*
 * Provides location fixes from GeoClue 2 over the system bus. isEnabled() asks the bus once
 * whether GeoClue is running or can be started, and caches that answer. start() creates a Session
 * and begins creating a GClueSimple asynchronously. When that completes, onReady either reports an
 * error or subscribes to location changes, and each change reports a Location through the owning
 * service. stop() clears the session's owner and drops the service's reference; the Session
 * destructor then cancels any pending set-up and disconnects the signal.
 */
#include "platform/location/GeoClueLocationService.h"

#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"

#include <gio/gio.h>
#include <geoclue.h>

namespace platform {

namespace {

constexpr const char* kGeoClueBusName = "org.freedesktop.GeoClue2";
constexpr int kBusCallTimeoutMilliseconds = 2000;

// Expects a reply of type (as), whose first child is the array of names; a null reply (a failed
// call) counts as not found.
bool listContains(GVariant* reply, const char* name) {
    if (!reply) return false;
    GVariant* names = g_variant_get_child_value(reply, 0);
    bool found = false;
    gsize count = g_variant_n_children(names);
    for (gsize i = 0; i < count && !found; ++i) {
        const char* entry = nullptr;
        g_variant_get_child(names, i, "&s", &entry);
        found = entry && g_strcmp0(entry, name) == 0;
    }
    g_variant_unref(names);
    return found;
}

bool geoClueReachable() {
    GErrorPtr error;
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
    if (!bus) return false;
    // ListNames covers a GeoClue that is already running; ListActivatableNames covers one that the
    // bus can start on demand. The first match ends the search.
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", method, nullptr, G_VARIANT_TYPE("(as)"),
                                                      G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMilliseconds, nullptr,
                                                      error.out());
        bool found = listContains(reply, kGeoClueBusName);
        if (reply) g_variant_unref(reply);
        if (found) return true;
    }
    return false;
}

Error errorFrom(const GError* error) {
    // Only D-Bus ACCESS_DENIED becomes Denied. Every other failure, including a null error, is
    // LocationUnknown, described by GLib's message or "no location".
    bool denied = error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED);
    if (denied) return Error::make(LocationError::kDomain, LocationError::Denied);
    return Error::withDescription(LocationError::kDomain, LocationError::LocationUnknown,
                                  error && error->message ? error->message : "no location");
}

} // namespace

// Everything one run needs; the async set-up holds it weakly, so stop() ends the run even
// while GeoClue is still answering.
struct GeoClueLocationService::Session : std::enable_shared_from_this<Session> {
    // Read by each report path before it calls the owner, so clearing it stops reports even while
    // this Session is still alive.
    GeoClueLocationService* owner = nullptr; // cleared by stop() and the owner's destructor
    GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    GObjectPtr<GClueSimple> simple;
    gulong notifyId = 0;

    ~Session() {
        g_cancellable_cancel(cancellable.get());
        // notifyId stays 0 until onReady connects the handler, so a session that never got a
        // GClueSimple skips the disconnect.
        if (simple && notifyId) g_signal_handler_disconnect(simple.get(), notifyId);
    }

    void reportCurrentLocation() {
        if (!owner || !simple) return;
        GClueLocation* location = gclue_simple_get_location(simple.get());
        if (!location) return;
        Location fix;
        fix.latitude = gclue_location_get_latitude(location);
        fix.longitude = gclue_location_get_longitude(location);
        fix.horizontalAccuracy = gclue_location_get_accuracy(location);
        // Defaults to the time of reporting. A GeoClue timestamp of (seconds, microseconds)
        // replaces it, for example (100, 500000) giving 100.5 s; a zero seconds value keeps the
        // default.
        fix.timestamp = Date::now();
        if (GVariant* stamp = gclue_location_get_timestamp(location)) {
            guint64 seconds = 0, microseconds = 0;
            g_variant_get(stamp, "(tt)", &seconds, &microseconds);
            if (seconds > 0) fix.timestamp = Date::fromSeconds(double(seconds) + double(microseconds) / 1e6);
        }
        owner->reportLocation(fix);
    }

    static void onLocationChanged(GObject*, GParamSpec*, gpointer data) {
        // The delegate may stop the service from inside the report.
        auto session = static_cast<Session*>(data)->shared_from_this();
        // Holds the session and its GClueSimple alive through the report, since a stop() inside
        // the delegate call drops the service's own reference.
        auto simple = session->simple;
        session->reportCurrentLocation();
    }

    static void onReady(GObject*, GAsyncResult* result, gpointer data) {
        // Takes back ownership of the weak_ptr allocated in start(), so it is freed on every
        // return path.
        std::unique_ptr<std::weak_ptr<Session>> holder(static_cast<std::weak_ptr<Session>*>(data));
        GErrorPtr error;
        auto simple = GObjectPtr<GClueSimple>::adopt(gclue_simple_new_finish(result, error.out()));
        auto session = holder->lock();
        // After stop(), lock() fails or owner is null, so the late result is dropped without
        // reporting.
        if (!session || !session->owner) return;
        if (!simple) {
            logf("GeoClue: %s", error.message());
            session->owner->reportError(errorFrom(error.get()));
            return;
        }
        session->simple = simple;
        // Passes the raw Session pointer; the destructor's disconnect keeps the handler from
        // running after the Session is gone.
        session->notifyId = g_signal_connect(simple.get(), "notify::location", G_CALLBACK(&Session::onLocationChanged),
                                             session.get());
        session->reportCurrentLocation();
    }
};

GeoClueLocationService::GeoClueLocationService() = default;

GeoClueLocationService::~GeoClueLocationService() { stop(); }

bool GeoClueLocationService::isEnabled() {
    // Tests whether the optional holds a value, so a false answer is cached too and the bus is
    // queried at most once.
    if (!available_) available_ = geoClueReachable();
    return *available_;
}

void GeoClueLocationService::start() {
    // A second start() while a session exists does nothing.
    if (session_ || !isEnabled()) return;
    session_ = std::make_shared<Session>();
    session_->owner = this;
    // The callback receives only a heap-allocated weak_ptr, so the pending set-up never keeps the
    // session alive.
    gclue_simple_new(kDesktopId, GCLUE_ACCURACY_LEVEL_EXACT, session_->cancellable.get(), &Session::onReady,
                     new std::weak_ptr<Session>(session_));
}

void GeoClueLocationService::stop() {
    if (!session_) return;
    // Cleared before the reset because a location callback in progress may still hold the session.
    session_->owner = nullptr;
    session_.reset();
}

bool GeoClueLocationService::isRunning() const { return session_ != nullptr; }

} // namespace platform
