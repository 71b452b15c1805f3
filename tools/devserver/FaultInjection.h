#pragma once
// Faults a test can ask for, on any path: by query parameters of the request itself
// ("delay=0.5&status=503"), by arming them for the next requests to a path (GET
// /__arm?path=/ad_source.php&times=1&status=500; the ad library builds its own ad request
// query, so arming is how a test reaches that one), or by flags for every request.
// Owned by the DevServer; used on its loop's thread only.
//
//   delay=SECONDS    answer after that long, without holding up other requests
//   status=CODE      answer with that HTTP status (the body is kept)
//   empty=1          answer with an empty body
//   malformed=1      answer with a body that is not JSON
//   foreign=1        answer with a plain web page that is not the ad library's (no global
//                    tapvert, no cb): how a canvas page that must be refused is served
//   truncate=BYTES   send only that many body bytes, then close the connection, while the
//                    Content-Length header promises more
//   large=BYTES      answer with a body of that size, streamed in chunks
//   drip=SECONDS     send the body one byte every SECONDS (the head at once), the whole
//                    length promised up front: a slow drip that never looks idle for long
//   redirect_loop=1  answer with a redirect into /loop, which redirects to itself for ever

#include "tools/devserver/QueryString.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct Faults {
    double delay = 0;
    std::optional<unsigned> status;
    std::optional<size_t> truncate;
    std::optional<size_t> large;
    double drip = 0;
    bool empty = false;
    bool malformed = false;
    bool foreign = false;
    bool redirectLoop = false;

    bool any() const
    {
        return delay > 0 || status || truncate || large || drip > 0 || empty || malformed || foreign || redirectLoop;
    }
    // Fields set in `other` win.
    void mergeFrom(const Faults& other);
};

class FaultInjection {
public:
    static constexpr double maxDelay = 600;
    static constexpr double minDrip = 0.001;
    static constexpr size_t maxLarge = size_t(1) << 30;

    // Reads the fault parameters of a query; a malformed value (delay=abc, status=42)
    // is an error so that a test's typo does not pass silently.
    static bool parse(const QueryString::Map& params, Faults& faults, std::string& error);
    // "PATH?QUERY" as given to --fault.
    static bool parsePathAndQuery(const std::string& pathAndQuery, std::string& path, Faults& faults, std::string& error);

    // `times` < 0 arms the path for every request. Faults armed with `permanent` (the
    // command line's) survive disarm().
    void arm(const std::string& path, const Faults& faults, int times, bool permanent = false);
    void disarm();
    // Faults for a request to `path`: the first armed entry for it (using up one of its
    // times), with `own` (the request's own parameters) merged over it.
    Faults faultsFor(const std::string& path, const Faults& own);

private:
    struct Armed {
        std::string path;
        Faults faults;
        int remaining;
        bool permanent;
    };
    std::vector<Armed> armed_;
};

} // namespace devserver
