#pragma once
// Starts the local ad server (build/bin/tapvert-devserver) as a child process for a test,
// on a free loopback port, with its request log in a temporary file, and stops it when
// destroyed. Tests reach it over HTTP at baseURL() and read what it received through
// requestLog(). The program is found through TOLLYWUMP_BINARY_DIR, or the
// TAPVERT_DEVSERVER environment variable when set. Use from one thread, one that lives
// as long as the object: the server is told to stop when the thread that started it ends,
// so a crashed test leaves no server behind.
//
//   DevServerProcess server({"--ads", "text,banner"});
//   ASSERT_TRUE(server.isRunning()) << server.startError();
//   ... request server.baseURL() + "/ad_source.php" ...
//   auto log = server.requestLog();  // log[0].path == "/ad_source.php"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct LoggedRequest {
    double time = 0; // seconds since 1970, when the server received it
    std::string method;
    std::string path;
    std::string rawQuery;
    std::map<std::string, std::string> query; // percent-decoded
    std::map<std::string, std::string, CaseInsensitiveLess> headers;
    std::string body; // decoded from base64 when it was not UTF-8
};

class DevServerProcess {
public:
    explicit DevServerProcess(std::vector<std::string> extraArguments = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    bool isRunning() const { return pid_ > 0 && port_ != 0; }
    const std::string& startError() const { return startError_; }
    unsigned port() const { return port_; }
    // "http://127.0.0.1:PORT": the ad server and the static-content server.
    std::string baseURL() const;
    // "http://localhost:PORT": the store-like host.
    std::string storeBaseURL() const;
    const std::string& logPath() const { return logPath_; }

    // Every request the server logged since it started or since clearRequestLog().
    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();

    static std::string programPath();

private:
    void stop();

    pid_t pid_ = -1;
    unsigned port_ = 0;
    std::string directory_;
    std::string logPath_;
    std::string startError_;
};

// A loopback port nobody listens on (bound once, then released): connections to it are refused.
unsigned closedLoopbackPort();

} // namespace testsupport
