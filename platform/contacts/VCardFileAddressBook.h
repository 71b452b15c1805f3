#pragma once
// VCardFileAddressBook: an address book kept as one vCard 3.0 file. Opening reads the whole
// file; every vCard and every byte between them is kept exactly as read, so entries and
// properties written by other programs survive any number of saves unchanged. Removing
// drops whole vCards, adding appends new ones, and save() replaces the file atomically
// (a temporary file renamed over it). A missing file is an empty book. A file that cannot be
// read or is not a sequence of vCards is never written: every operation fails with the
// reason and the file stays as it was. Main thread only.

#include "platform/contacts/AddressBook.h"
#include "platform/contacts/VCard.h"

#include <optional>

namespace platform {

class VCardFileAddressBook : public AddressBook {
public:
    // Files larger than this are not read (and so never rewritten).
    static constexpr size_t kMaximumFileSize = 256u << 20;

    explicit VCardFileAddressBook(std::string path);

    const std::string& path() const { return path_; }

    bool copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) override;
    bool addRecord(const AddressBookRecord& record, Error& error) override;
    bool removeRecord(const AddressBookRecord& record, Error& error) override;
    bool save(Error& error) override;

private:
    struct Piece {
        VCardChunk chunk;
        std::string identifier; // "#" and the card's place as read, "+N" when added; empty between cards
    };
    bool readable(Error& error) const;

    std::string path_;
    std::vector<Piece> pieces_;
    std::optional<Error> unreadable_;
    bool changed_ = false;
    int added_ = 0;
};

} // namespace platform
