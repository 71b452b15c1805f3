/*
 * Connects to Evolution Data Server's built-in address book and moves AddressBookRecords in and
 * out of it as vCard 3.0 text. The connection is a registry, the built-in source found through it,
 * and a book client opened on that source. One connection per process is kept in a static shared
 * slot. Each book copies the shared connection into its own pointer on first use. A failed connect
 * is remembered on the book itself. A failed operation clears the shared slot so that a book
 * opened later connects anew.
 */
#include "platform/contacts/EDSAddressBook.h"

#include "platform/contacts/VCard.h"
#include "platform/foundation/GLibPtr.h"

#include <gio/gio.h>
#include <libebook/libebook.h>

#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kAddressBookServicePrefix = "org.gnome.evolution.dataserver.AddressBook";
constexpr std::string_view kSourcesServicePrefix = "org.gnome.evolution.dataserver.Sources";

// The GError's message is appended when there is one; a null error, as for a missing built-in
// source, gives "no reason given".
Error serviceError(const std::string& what, const GError* error) {
    return Error::withDescription(AddressBook::kErrorDomain, AddressBook::kServiceFailed,
                                  what + ": " + (error ? error->message : "no reason given"));
}

// The bus names of one ListNames-style call, as strings.
std::vector<std::string> busNames(GDBusConnection* bus, const char* method) {
    std::vector<std::string> names;
    GErrorPtr error;
    // A synchronous call to the bus daemon that waits at most 2000 ms; any failure gives no reply,
    // so the caller sees an empty list rather than an error.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, nullptr, G_VARIANT_TYPE("(as)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, error.out());
    if (!reply) return names;
    GVariantIter* iter = nullptr;
    const char* name = nullptr;
    // "&s" borrows each string from the reply, so it is copied into the vector before the reply is
    // unreffed.
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &name)) names.emplace_back(name);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return names;
}

} // namespace

// The client was opened from the source, and the source came from the registry; all three are kept
// alive together.
struct EDSAddressBook::Connection {
    GObjectPtr<ESourceRegistry> registry;
    GObjectPtr<ESource> source;
    GObjectPtr<EClient> client;
};

namespace {
// A function-local static gives one slot per process, filled on first success. Books that copied
// the pointer keep the connection alive after the slot is reset.
std::shared_ptr<EDSAddressBook::Connection>& sharedConnection() {
    static std::shared_ptr<EDSAddressBook::Connection> connection;
    return connection;
}
} // namespace

Error EDSAddressBook::dropConnection(Error error) {
    // The slot is cleared only while it still holds this book's connection, so a newer connection
    // made by another book survives. Books that already hold a connection keep it; only a book
    // without one reconnects.
    if (sharedConnection() == connection_) sharedConnection().reset();
    return error;
}

EDSAddressBook::EDSAddressBook() = default;
EDSAddressBook::~EDSAddressBook() = default;

bool EDSAddressBook::serviceIsOffered() {
    GErrorPtr error;
    auto bus = adoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return false;
    bool addressBook = false, sources = false;
    // A name counts whether it is running (ListNames) or startable (ListActivatableNames); both
    // prefixes must turn up somewhere in the two lists.
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        for (const auto& name : busNames(bus.get(), method)) {
            if (name.starts_with(kAddressBookServicePrefix)) addressBook = true;
            if (name.starts_with(kSourcesServicePrefix)) sources = true;
        }
    }
    return addressBook && sources;
}

bool EDSAddressBook::connected(Error& error) {
    // The order of checks means a book whose own connect failed never retries, yet it still adopts
    // a shared connection made earlier by another book.
    if (connection_) return true;
    if (sharedConnection()) {
        connection_ = sharedConnection();
        return true;
    }
    if (failure_) {
        error = *failure_;
        return false;
    }
    // The connection is built privately and published only when all three steps succeed, so a
    // half-built connection is never shared.
    auto connection = std::make_unique<Connection>();
    GErrorPtr gerror;
    connection->registry = adoptGObject(e_source_registry_new_sync(nullptr, gerror.out()));
    if (!connection->registry) {
        failure_ = serviceError("cannot reach the desktop's address book sources", gerror.get());
    } else {
        connection->source = adoptGObject(e_source_registry_ref_builtin_address_book(connection->registry.get()));
        if (!connection->source) {
            failure_ = serviceError("the desktop has no address book of its own", nullptr);
        } else {
            connection->client = adoptGObject(
                e_book_client_connect_sync(connection->source.get(), kConnectTimeout, nullptr, gerror.out()));
            if (!connection->client) failure_ = serviceError("cannot open the desktop's address book", gerror.get());
        }
    }
    if (failure_) {
        error = *failure_;
        return false;
    }
    connection_ = std::move(connection);
    sharedConnection() = connection_;
    return true;
}

bool EDSAddressBook::copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) {
    if (!connected(error)) return false;
    records.clear();
    GSList* contacts = nullptr;
    GErrorPtr gerror;
    // "Any field contains the empty string" matches every contact; get_contacts_sync takes the
    // query in its string form.
    EBookQuery* query = e_book_query_any_field_contains("");
    GCharPtr sexp(e_book_query_to_string(query));
    e_book_query_unref(query);
    // The records are cleared only after connecting, so a connect failure leaves the caller's
    // vector untouched, while a listing failure leaves it empty.
    if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(connection_->client.get()), sexp.get(), &contacts, nullptr,
                                         gerror.out())) {
        error = dropConnection(serviceError("cannot list the desktop's address book", gerror.get()));
        return false;
    }
    for (GSList* item = contacts; item; item = item->next) {
        // Each contact is written out as vCard 3.0 and parsed by VCard::read, so records come back
        // in the same shape addRecord wrote; identifier is the UID.
        GCharPtr text(e_vcard_to_string(E_VCARD(item->data), EVC_FORMAT_VCARD_30));
        records.push_back(VCard::read(text.get()));
    }
    g_slist_free_full(contacts, g_object_unref);
    return true;
}

bool EDSAddressBook::addRecord(const AddressBookRecord& record, Error& error) {
    if (!connected(error)) return false;
    // A fresh random UUID becomes the UID, and record.identifier is not used; the UID reported in
    // `added` is freed without being passed back.
    gchar* uuid = g_uuid_string_random();
    std::string text = VCard::write(record, uuid);
    g_free(uuid);
    auto contact = adoptGObject(e_contact_new_from_vcard(text.c_str()));
    gchar* added = nullptr;
    GErrorPtr gerror;
    // A vCard the library cannot parse fails here too, and that also drops the shared connection.
    if (!contact || !e_book_client_add_contact_sync(E_BOOK_CLIENT(connection_->client.get()), contact.get(),
                                                    E_BOOK_OPERATION_FLAG_NONE, &added, nullptr, gerror.out())) {
        error = dropConnection(serviceError("cannot add to the desktop's address book", gerror.get()));
        return false;
    }
    g_free(added);
    return true;
}

bool EDSAddressBook::removeRecord(const AddressBookRecord& record, Error& error) {
    if (!connected(error)) return false;
    GErrorPtr gerror;
    // Removal goes by identifier, that is, the UID that copyAllPeople read.
    if (!e_book_client_remove_contact_by_uid_sync(E_BOOK_CLIENT(connection_->client.get()), record.identifier.c_str(),
                                                  E_BOOK_OPERATION_FLAG_NONE, nullptr, gerror.out())) {
        error = dropConnection(serviceError("cannot remove from the desktop's address book", gerror.get()));
        return false;
    }
    return true;
}

} // namespace platform
