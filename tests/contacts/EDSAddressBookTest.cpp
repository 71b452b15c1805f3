// The desktop's address book through Evolution Data Server, on a private session bus
// (run-with-private-bus): the store is chosen when the bus offers the service, and what the
// ad library writes is checked through libebook itself: an organization entry with its
// labels, one entry per organization however often it is added, people of that company kept.

#include "ads/landing/TapvertContact.h"
#include "platform/contacts/AddressBook.h"
#include "platform/contacts/EDSAddressBook.h"
#include "platform/foundation/GLibPtr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <libebook/libebook.h>

using namespace platform;

namespace {

// The contacts of the built-in address book, straight from libebook.
std::vector<GObjectPtr<EContact>> contactsInTheDesktopBook() {
    // When any step fails, the function records a failure and returns what it has so far, which is
    // empty. The caller's size check then fails too.
    std::vector<GObjectPtr<EContact>> result;
    GErrorPtr error;
    // adoptGObject takes the reference each _new, _ref and _connect call returns, so the registry,
    // source and client are released when the function returns.
    auto registry = adoptGObject(e_source_registry_new_sync(nullptr, error.out()));
    if (!registry) {
        ADD_FAILURE() << "no source registry: " << error.message();
        return result;
    }
    auto source = adoptGObject(e_source_registry_ref_builtin_address_book(registry.get()));
    // Waits up to one second for the built-in address book's backend to connect.
    auto client = adoptGObject(e_book_client_connect_sync(source.get(), 1, nullptr, error.out()));
    if (!client) {
        ADD_FAILURE() << "cannot open the address book: " << error.message();
        return result;
    }
    GSList* contacts = nullptr;
    // A query for any field containing the empty string matches every contact. It is turned into
    // the S-expression text the listing call takes, then released.
    EBookQuery* query = e_book_query_any_field_contains("");
    GCharPtr sexp(e_book_query_to_string(query));
    e_book_query_unref(query);
    if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client.get()), sexp.get(), &contacts, nullptr, error.out())) {
        ADD_FAILURE() << "cannot list: " << error.message();
        return result;
    }
    // Each contact's reference is adopted into the result, so only the list cells are freed
    // afterwards.
    for (GSList* item = contacts; item; item = item->next) result.push_back(adoptGObject(E_CONTACT(item->data)));
    g_slist_free(contacts);
    return result;
}

// Returns the value of the first attribute with that name, or an empty string when there is none
// or its value is null.
std::string attribute(EContact* contact, const char* name) {
    EVCardAttribute* found = e_vcard_get_attribute(E_VCARD(contact), name);
    if (!found) return {};
    GCharPtr value(e_vcard_attribute_get_value(found));
    return value ? value.get() : "";
}

// The X-ABLabel of each TEL, by the group the two share.
std::vector<std::pair<std::string, std::string>> labelledPhones(EContact* contact) {
    std::vector<std::pair<std::string, std::string>> phones;
    GList* attributes = e_vcard_get_attributes(E_VCARD(contact));
    for (GList* a = attributes; a; a = a->next) {
        auto* tel = static_cast<EVCardAttribute*>(a->data);
        // vCard names are case-insensitive, so TEL is matched without regard to case.
        if (g_ascii_strcasecmp(e_vcard_attribute_get_name(tel), "TEL") != 0) continue;
        const char* group = e_vcard_attribute_get_group(tel);
        std::string label;
        // A TEL without a group keeps an empty label. Otherwise the last X-ABLabel in the same
        // group wins: item2.TEL with item2.X-ABLabel:Sales gives the pair ("Sales", number).
        for (GList* b = attributes; b && group; b = b->next) {
            auto* other = static_cast<EVCardAttribute*>(b->data);
            const char* otherGroup = e_vcard_attribute_get_group(other);
            if (otherGroup && g_ascii_strcasecmp(otherGroup, group) == 0 &&
                g_ascii_strcasecmp(e_vcard_attribute_get_name(other), "X-ABLabel") == 0) {
                GCharPtr value(e_vcard_attribute_get_value(other));
                label = value.get();
            }
        }
        GCharPtr value(e_vcard_attribute_get_value(tel));
        phones.emplace_back(label, value.get());
    }
    return phones;
}

TEST(EDSAddressBookTest, EntriesGoIntoTheDesktopsAddressBookWithTheirLabels) {
    // Skipped unless a session bus address is set, since the desktop's address book is only
    // reached over D-Bus.
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "run through run-with-private-bus";
    RunLoop::main();
    {
        LogCapture log;
        ASSERT_TRUE(EDSAddressBook::serviceIsOffered());
        EXPECT_EQ(AddressBook::chosenStore(), AddressBook::Store::EvolutionDataServer);
        EXPECT_EQ(AddressBook::chosenStore(), AddressBook::Store::EvolutionDataServer);
        // Asking twice logs the choice once, so the store is chosen on first use and then
        // remembered.
        EXPECT_EQ(log.count("Address book: the desktop's address book (Evolution Data Server)"), 1u) << "logged once";
    }

    // A person of the same company, written by someone else.
    {
        auto book = AddressBook::open();
        // Ada is written through the ordinary address book under the same organization. Replacing
        // the ad library's own entry must leave people of that company in place.
        AddressBookRecord person;
        person.firstName = "Ada";
        person.lastName = "Lovelace";
        person.organization = "Tollywump Pizza";
        Error error;
        ASSERT_TRUE(book->addRecord(person, error) && book->save(error)) << error.localizedDescription().value_or("");
    }

    // The second label carries a semicolon and a newline, which must survive vCard escaping on the
    // way in and out.
    json::JSONDictionary phones{{"Sales", json::JSONValue::fromUTF8("+1 555 0100")},
                                {"Line;\n2", json::JSONValue::fromUTF8("+1 555 0101")}};
    json::JSONDictionary card{{"organization", json::JSONValue::fromUTF8("Tollywump Pizza")},
                              {"phonenums", json::JSONValue::fromDictionary(phones)},
                              {"note", json::JSONValue::fromUTF8("Pizza; with sound effects,\nand more")}};
    LogCapture log;
    // Saved twice. The first save adds the entry; the second finds it, erases it and adds it
    // again. So the add message appears twice and the erase message once.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(tapvert::TapvertContact::create(card)->saveToAddressBook());
    EXPECT_EQ(log.count("Added contact Tollywump Pizza to the address book."), 2u);
    EXPECT_EQ(log.count("Address Tollywump Pizza is already in the address book.  Erasing the old entry before adding "
                        "the new one."),
              1u);

    auto contacts = contactsInTheDesktopBook();
    // Two contacts, not three: the repeated save left a single organization entry beside Ada.
    ASSERT_EQ(contacts.size(), 2u);
    int organizations = 0, people = 0;
    for (const auto& contact : contacts) {
        // Organization entries are told apart by X-ABShowAs COMPANY, and anything else counts as a
        // person.
        if (attribute(contact.get(), "X-ABShowAs") == "COMPANY") {
            ++organizations;
            EXPECT_EQ(attribute(contact.get(), "ORG"), "Tollywump Pizza");
            EXPECT_EQ(labelledPhones(contact.get()),
                      (std::vector<std::pair<std::string, std::string>>{{"Line;\n2", "+1 555 0101"}, {"Sales", "+1 555 0100"}}));
            EXPECT_EQ(attribute(contact.get(), "NOTE"), "Pizza; with sound effects,\nand more");
        } else {
            ++people;
            EXPECT_EQ(attribute(contact.get(), "FN"), "Ada Lovelace");
        }
    }
    EXPECT_EQ(organizations, 1);
    EXPECT_EQ(people, 1);
}

} // namespace
