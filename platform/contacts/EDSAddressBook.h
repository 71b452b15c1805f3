#pragma once
// EDSAddressBook: the desktop's own address book (the one GNOME Contacts and Evolution show)
// through Evolution Data Server. Entries go in and come out as vCard 3.0 text (VCard.h), so
// both stores write the same entries. Every change is written by the service at once; save()
// has nothing left to do. Calls wait for the service (a few seconds at most) on the calling
// thread. Main thread only.

#include "platform/contacts/AddressBook.h"

#include <optional>

namespace platform {

class EDSAddressBook : public AddressBook {
public:
    // Seconds to wait for the address book to come up when connecting.
    static constexpr unsigned kConnectTimeout = 15;

    EDSAddressBook();
    ~EDSAddressBook() override;

    // Whether the session bus offers the address-book and source services (running or
    // startable on demand). Answers false at once when there is no session bus.
    static bool serviceIsOffered();

    bool copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) override;
    bool addRecord(const AddressBookRecord& record, Error& error) override;
    bool removeRecord(const AddressBookRecord& record, Error& error) override;
    bool save(Error& error) override { return connected(error); }

private:
    bool connected(Error& error);

    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::optional<Error> failure_;
};

} // namespace platform
