/*
 * Builds errors with or without a message and reads the message back from userInfo.
 */
#include "json/JSONError.h"

namespace json {

std::string JSONError::localizedDescription() const {
    auto it = userInfo.find(kLocalizedDescriptionKey);
    // An error built by withoutMessage() has an empty userInfo, so this gives "".
    return it == userInfo.end() ? std::string() : it->second;
}

JSONError JSONError::make(std::string domain, int code, std::string message) {
    JSONError error{std::move(domain), code, {}};
    error.userInfo.emplace(kLocalizedDescriptionKey, std::move(message));
    return error;
}

JSONError JSONError::withoutMessage(std::string domain, int code) {
    return JSONError{std::move(domain), code, {}};
}

} // namespace json
