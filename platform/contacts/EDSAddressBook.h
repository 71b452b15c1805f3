#pragma once
// EDSAddressBook: the desktop's own address book (the one GNOME Contacts and Evolution show)
// through Evolution Data Server. Entries go in and come out as vCard 3.0 text (VCard.h), so
// both stores write the same entries. Every change is written by the service at once; save()
// has nothing left to do. Calls wait for the service on the calling thread (the first one
// in a process about a second, while it connects). Main thread only.

#include "platform/contacts/AddressBook.h"

#include <optional>

namespace platform {

class EDSAddressBook : public AddressBook {
public:
    // Seconds to wait, when connecting, for the backend to say it is online. A local book
    // that never hears from a network monitor spends it in full, so it is short, and the
    // connection is made once per process and shared by every open book.
    static constexpr unsigned kConnectTimeout = 1;

    EDSAddressBook();
    ~EDSAddressBook() override;

    // Whether the session bus offers the address-book and source services (running or
    // startable on demand). Answers false at once when there is no session bus.
    static bool serviceIsOffered();

    bool copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) override;
    bool addRecord(const AddressBookRecord& record, Error& error) override;
    bool removeRecord(const AddressBookRecord& record, Error& error) override;
    bool save(Error& error) override { return connected(error); }

    // The registry and the client of the built-in book (defined in the .cpp).
    struct Connection;

private:
    bool connected(Error& error);

    // A failed call drops the shared connection, so the next open book connects afresh (the
    // service may have restarted).
    Error dropConnection(Error error);

    std::shared_ptr<Connection> connection_;
    std::optional<Error> failure_;
};

} // namespace platform
