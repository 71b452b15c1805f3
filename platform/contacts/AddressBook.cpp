/*
 * Picks the address-book store once per process and hands out a new book for it on each open()
 * call. The choice is made on first need by asking whether Evolution Data Server is offered, and
 * otherwise falls back to the vCard file; tests can set the choice directly.
 */
#include "platform/contacts/AddressBook.h"

#include "platform/contacts/EDSAddressBook.h"
#include "platform/contacts/VCardFileAddressBook.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"

#include <optional>

namespace platform {

namespace {
// Stays empty until chosenStore() or setStoreForTesting() fills it; after that the session bus is
// not asked again.
std::optional<AddressBook::Store>& chosen() {
    static std::optional<AddressBook::Store> store;
    return store;
}
} // namespace

std::string AddressBook::vcardFilePath() { return FileSystem::joinPath(FileSystem::documentsDirectory(), "contacts.vcf"); }

AddressBook::Store AddressBook::chosenStore() {
    auto& store = chosen();
    if (!store) {
        if (EDSAddressBook::serviceIsOffered()) {
            store = Store::EvolutionDataServer;
            log("Address book: the desktop's address book (Evolution Data Server)");
        } else {
            store = Store::VCardFile;
            log("Address book: " + vcardFilePath() + " (no address-book service on the session bus)");
        }
    }
    return *store;
}

// This also replaces a choice already made, and every later open() follows it.
void AddressBook::setStoreForTesting(Store store) { chosen() = store; }

std::unique_ptr<AddressBook> AddressBook::open() {
    if (chosenStore() == Store::EvolutionDataServer) return std::make_unique<EDSAddressBook>();
    return std::make_unique<VCardFileAddressBook>(vcardFilePath());
}

} // namespace platform
