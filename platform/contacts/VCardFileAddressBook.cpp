/*
 * Holds a vCard file in memory as an ordered list of pieces, cards and the text between them, so
 * saving writes back every untouched byte. The constructor decides once whether the file is usable
 * and stores any failure in unreadable_, which every later call returns through readable() before
 * touching pieces_. addRecord and removeRecord edit pieces_ and set changed_; save joins the
 * pieces and replaces the file only when something changed.
 */
#include "platform/contacts/VCardFileAddressBook.h"

#include "platform/foundation/FileSystem.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace platform {

namespace {
Error unreadableError(const std::string& path, const std::string& reason) {
    return Error::withDescription(AddressBook::kErrorDomain, AddressBook::kUnreadable,
                                  "cannot read the address book " + path + ": " + reason);
}
} // namespace

VCardFileAddressBook::VCardFileAddressBook(std::string path) : path_(std::move(path)) {
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0) {
        // Only ENOENT counts as an empty book; any other stat failure, such as a denied
        // permission, makes it unreadable, so save cannot overwrite it.
        if (errno != ENOENT) unreadable_ = unreadableError(path_, std::strerror(errno));
        return; // a missing file is an empty book
    }
    if (!S_ISREG(status.st_mode)) {
        unreadable_ = unreadableError(path_, "it is not a regular file");
        return;
    }
    if (size_t(status.st_size) > kMaximumFileSize) {
        unreadable_ = unreadableError(path_, "it is larger than " + std::to_string(kMaximumFileSize >> 20) + " MB");
        return;
    }
    auto text = FileSystem::readFile(path_);
    if (!text) {
        unreadable_ = unreadableError(path_, "the file cannot be opened");
        return;
    }
    std::string reason;
    // On a parse failure split returns nothing and fills reason; the book then stays unreadable
    // rather than being rewritten without what it could not parse.
    auto chunks = VCard::split(*text, reason);
    if (!chunks) {
        unreadable_ = unreadableError(path_, reason);
        return;
    }
    // Cards are told apart by their place in the file as read, not by UID: another program's
    // cards may lack one or share one.
    for (auto& chunk : *chunks) {
        // The number counts all pieces so far, not only cards: in card, separator, card, the
        // second card is "#2". Pieces between cards get an empty identifier, which removeRecord
        // never matches because it skips them.
        std::string identifier = chunk.isCard ? "#" + std::to_string(pieces_.size()) : std::string();
        pieces_.push_back({std::move(chunk), std::move(identifier)});
    }
}

bool VCardFileAddressBook::readable(Error& error) const {
    if (!unreadable_) return true;
    error = *unreadable_;
    return false;
}

bool VCardFileAddressBook::copyAllPeople(std::vector<AddressBookRecord>& records, Error& error) {
    if (!readable(error)) return false;
    records.clear();
    for (const auto& piece : pieces_) {
        if (!piece.chunk.isCard) continue;
        records.push_back(VCard::read(piece.chunk.text));
        records.back().identifier = piece.identifier;
    }
    return true;
}

bool VCardFileAddressBook::addRecord(const AddressBookRecord& record, Error& error) {
    if (!readable(error)) return false;
    gchar* uuid = g_uuid_string_random();
    std::string uid = uuid;
    g_free(uuid);
    // A file whose last line lacks its line end gets one, so the new card starts on a line.
    if (!pieces_.empty()) {
        std::string& last = pieces_.back().chunk.text;
        if (!last.empty() && last.back() != '\n') pieces_.push_back({{false, "\r\n"}, {}});
    }
    // Pre-incremented, so added cards are "+1", "+2" and so on, distinct from the "#" identifiers
    // of cards read from the file.
    pieces_.push_back({{true, VCard::write(record, uid)}, "+" + std::to_string(++added_)});
    changed_ = true;
    return true;
}

bool VCardFileAddressBook::removeRecord(const AddressBookRecord& record, Error& error) {
    if (!readable(error)) return false;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const auto& piece = pieces_[i];
        if (!piece.chunk.isCard) continue;
        if (piece.identifier != record.identifier) continue;
        // Only the card goes; the text around it stays, and later identifiers are not renumbered,
        // so records copied earlier still match.
        pieces_.erase(pieces_.begin() + long(i));
        changed_ = true;
        return true;
    }
    error = Error::withDescription(kErrorDomain, kNoSuchRecord, "no entry " + record.identifier + " in " + path_);
    return false;
}

bool VCardFileAddressBook::save(Error& error) {
    if (!readable(error)) return false;
    if (!changed_) return true;
    std::string text;
    size_t size = 0;
    for (const auto& piece : pieces_) size += piece.chunk.text.size();
    text.reserve(size);
    for (const auto& piece : pieces_) text += piece.chunk.text;
    auto slash = path_.rfind('/');
    // Creates the parent directory for a book file not yet present; its result is ignored, and a
    // failure surfaces as the write failing.
    if (slash != std::string::npos && slash > 0) FileSystem::createDirectories(path_.substr(0, slash));
    // People's names, numbers and addresses: for the user's eyes only.
    if (!FileSystem::writeFileAtomically(path_, text, 0600)) {
        error = Error::withDescription(kErrorDomain, kWriteFailed, "cannot write the address book " + path_);
        return false;
    }
    // Cleared only on success, so after a failed save a later save retries.
    changed_ = false;
    return true;
}

} // namespace platform
