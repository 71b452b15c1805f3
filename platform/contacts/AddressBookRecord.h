#pragma once
// AddressBookRecord: one entry of an address book as the ad library and the stores see it:
// a person or an organization, its labelled phone numbers, e-mail addresses, postal
// addresses and web addresses, a note and a picture. Labels are free text chosen by whoever
// wrote the entry. A value type; any thread.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class RecordKind { Person, Organization };

struct LabeledValue {
    std::string label;
    std::string value;
    bool operator==(const LabeledValue&) const = default;
};

// A postal address as component key -> text. The keys the stores know are the address
// keys below; the order is the order they were given in.
struct LabeledAddress {
    std::string label;
    std::vector<std::pair<std::string, std::string>> components;
    bool operator==(const LabeledAddress&) const = default;
};

namespace AddressKey {
inline constexpr const char* Street = "Street";
inline constexpr const char* City = "City";
inline constexpr const char* State = "State";
inline constexpr const char* ZIP = "ZIP";
inline constexpr const char* Country = "Country";
inline constexpr const char* CountryCode = "CountryCode";
} // namespace AddressKey

struct AddressBookRecord {
    // The store's identifier (the vCard UID); empty for a record not yet added.
    std::string identifier;
    RecordKind kind = RecordKind::Person;
    std::optional<std::string> organization;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<LabeledValue> phoneNumbers;
    std::vector<LabeledValue> emailAddresses;
    std::vector<LabeledAddress> addresses;
    std::vector<LabeledValue> urls;
    std::optional<std::string> note;
    // The picture's bytes (PNG, JPEG or GIF).
    std::optional<std::string> imageData;

    bool operator==(const AddressBookRecord&) const = default;
};

} // namespace platform
