#pragma once
// AddressBook: the user's address book, as the ad library needs it: list every entry, add
// one, remove one, save. Two stores implement it, both speaking vCard 3.0 (see VCard.h):
//   - the desktop's address book through Evolution Data Server, when the session bus offers
//     the address-book service, so the entry shows in the user's contacts program;
//   - otherwise the file "contacts.vcf" in the documents directory.
// open() picks the store once per process, by what the session bus offers when first asked,
// and logs the choice once; each call then opens that store afresh (the file is read again).
//
// Changes made through an open book (addRecord, removeRecord) take effect when save()
// succeeds; a store that writes at once (Evolution Data Server) treats save() as done.
// Failures are values: false plus an Error whose description says what went wrong.
// Main thread only.

#include "platform/contacts/AddressBookRecord.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AddressBook {
public:
    static constexpr const char* kErrorDomain = "AddressBookErrorDomain";
    enum ErrorCode : long { kUnreadable = 1, kWriteFailed = 2, kServiceFailed = 3, kNoSuchRecord = 4 };

    enum class Store { EvolutionDataServer, VCardFile };

    virtual ~AddressBook() = default;

    // The user's address book in the store chosen for this process. Answers an open book even
    // when the store cannot be read: its operations then fail with the reason.
    static std::unique_ptr<AddressBook> open();
    // The store open() uses (chosen and logged on the first call).
    static Store chosenStore();
    // Makes open() use `store` from now on, without asking the session bus (tests).
    static void setStoreForTesting(Store store);
    // "contacts.vcf" in the documents directory.
    static std::string vcardFilePath();

    // Every entry, in the book's order.
    virtual bool copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) = 0;
    // Adds a new entry; its identifier is made by the store.
    virtual bool addRecord(const AddressBookRecord& record, Error& error) = 0;
    // Removes the entry with `record`'s identifier.
    virtual bool removeRecord(const AddressBookRecord& record, Error& error) = 0;
    virtual bool save(Error& error) = 0;
};

} // namespace platform
