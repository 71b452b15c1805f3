/*
 * Parses fault requests from query parameters and keeps a list of faults armed per path.
 * faultsFor() combines those armed faults with the faults a request names itself. parse() and
 * parsePathAndQuery() turn text into a Faults value and reject bad numbers with a message. arm()
 * and disarm() maintain the armed list. faultsFor() uses up one use of the first entry for a path
 * and merges the request's own faults over it.
 */
#include "tools/devserver/FaultInjection.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace devserver {

// A numeric fault from other replaces ours only when it is set, and the flags are ORed. Armed
// status 500 merged with a request's delay 2 gives status 500 and delay 2; a request's own status
// 404 would replace the 500.
void Faults::mergeFrom(const Faults& other)
{
    if (other.delay > 0)
        delay = other.delay;
    if (other.status)
        status = other.status;
    if (other.truncate)
        truncate = other.truncate;
    if (other.large)
        large = other.large;
    if (other.drip > 0)
        drip = other.drip;
    redirectLoop = redirectLoop || other.redirectLoop;
    empty = empty || other.empty;
    malformed = malformed || other.malformed;
    foreign = foreign || other.foreign;
}

namespace {

bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value)
{
    // The digit-only test rejects signs, spaces and "0x" forms that strtoull would accept.
    // Overflow shows as ERANGE in errno.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

bool parseFlag(const std::string& text)
{
    // Only "0", "false" and "no" turn a flag off; any other text, such as "1" or "yes", turns it
    // on.
    return !(text == "0" || text == "false" || text == "no");
}

} // namespace

bool FaultInjection::parse(const QueryString::Map& params, Faults& faults, std::string& error)
{
    // Starts from a default Faults, so a parameter that is absent leaves its fault unset instead
    // of keeping the caller's earlier value.
    faults = Faults();
    if (auto it = params.find("delay"); it != params.end()) {
        char* end = nullptr;
        double seconds = std::strtod(it->second.c_str(), &end);
        if (it->second.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > maxDelay) {
            error = "delay must be a number of seconds from 0 to 600, not '" + it->second + "'";
            return false;
        }
        faults.delay = seconds;
    }
    if (auto it = params.find("drip"); it != params.end()) {
        char* end = nullptr;
        double seconds = std::strtod(it->second.c_str(), &end);
        if (it->second.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < minDrip || seconds > maxDelay) {
            error = "drip must be a number of seconds between bytes from 0.001 to 600, not '" + it->second + "'";
            return false;
        }
        faults.drip = seconds;
    }
    if (auto it = params.find("redirect_loop"); it != params.end())
        faults.redirectLoop = parseFlag(it->second);
    if (auto it = params.find("status"); it != params.end()) {
        unsigned long long code = 0;
        // parseUnsigned caps the code at 599, and the extra test sets the floor at 100.
        if (!parseUnsigned(it->second, 599, code) || code < 100) {
            error = "status must be an HTTP status from 100 to 599, not '" + it->second + "'";
            return false;
        }
        faults.status = static_cast<unsigned>(code);
    }
    for (const char* name : {"truncate", "large"}) {
        auto it = params.find(name);
        if (it == params.end())
            continue;
        unsigned long long bytes = 0;
        if (!parseUnsigned(it->second, maxLarge, bytes)) {
            error = std::string(name) + " must be a byte count up to 1 GiB, not '" + it->second + "'";
            return false;
        }
        (std::string(name) == "truncate" ? faults.truncate : faults.large) = static_cast<size_t>(bytes);
    }
    if (auto it = params.find("empty"); it != params.end())
        faults.empty = parseFlag(it->second);
    if (auto it = params.find("malformed"); it != params.end())
        faults.malformed = parseFlag(it->second);
    if (auto it = params.find("foreign"); it != params.end())
        faults.foreign = parseFlag(it->second);
    return true;
}

bool FaultInjection::parsePathAndQuery(const std::string& pathAndQuery, std::string& path, Faults& faults, std::string& error)
{
    size_t question = pathAndQuery.find('?');
    path = pathAndQuery.substr(0, question);
    // substr with npos keeps the whole text as the path, so a missing '?' is caught here: a query
    // is required.
    if (path.empty() || path[0] != '/' || question == std::string::npos) {
        error = "a fault is written PATH?QUERY, for example /ad_source.php?status=500";
        return false;
    }
    if (!parse(QueryString::parse(pathAndQuery.substr(question + 1)), faults, error))
        return false;
    // A query that sets no fault, such as one with only unrecognised parameters, is refused.
    if (!faults.any()) {
        error = "'" + pathAndQuery + "' names no fault";
        return false;
    }
    return true;
}

void FaultInjection::arm(const std::string& path, const Faults& faults, int times, bool permanent)
{
    // A count of zero arms nothing. A negative count is never decremented in faultsFor(), so that
    // entry stays until disarm() removes it, unless it is permanent.
    if (times != 0)
        armed_.push_back({path, faults, times, permanent});
}

void FaultInjection::disarm()
{
    // Permanent entries survive; every other entry, counted or not, is removed.
    std::erase_if(armed_, [](const Armed& armed) { return !armed.permanent; });
}

Faults FaultInjection::faultsFor(const std::string& path, const Faults& own)
{
    Faults result;
    // Only the first entry for the path is used; later entries for the same path wait until it is
    // used up or removed.
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (it->path != path)
            continue;
        result = it->faults;
        // The erase invalidates it, which is why the loop breaks straight after.
        if (it->remaining > 0 && --it->remaining == 0)
            armed_.erase(it);
        break;
    }
    // The request's own faults are merged last, so where both set a value, the request's value
    // wins.
    result.mergeFrom(own);
    return result;
}

} // namespace devserver
