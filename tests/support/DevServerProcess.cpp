/*
 * Launches the ad server as a child with its standard output on a pipe, reads that output until
 * the server announces its port, and keeps the child's pid so stop() can end it with SIGTERM, then
 * SIGKILL. The constructor leaves either a running child with a nonzero port, or a startError_ and
 * no child; isRunning() tells the two apart. The temporary directory made first holds the server's
 * request log. requestLog() parses that log line by line as JSON, and the destructor deletes it
 * after the server has stopped.
 */
#include "tests/support/DevServerProcess.h"

#include <nlohmann/json.hpp>

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// 20000 ms, the 20 s named in the time-out error below.
constexpr int startTimeoutMilliseconds = 20000;
// Matched only at the start of a line; the port is whatever follows the last colon of that line.
const char listeningPrefix[] = "listening on http://";

} // namespace

// Comparing without case makes "Content-Type" and "content-type" one key in
// LoggedRequest::headers, so a lookup works whatever case the server logged.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string DevServerProcess::programPath()
{
    // A set, non-empty TAPVERT_DEVSERVER wins over the build directory; with neither, execv gets a
    // bare name and finds it only relative to the current directory.
    if (const char* path = std::getenv("TAPVERT_DEVSERVER"); path && *path)
        return path;
#ifdef TOLLYWUMP_BINARY_DIR
    return std::string(TOLLYWUMP_BINARY_DIR) + "/bin/tapvert-devserver";
#else
    return "tapvert-devserver";
#endif
}

DevServerProcess::DevServerProcess(std::vector<std::string> extraArguments)
{
    // mkdtemp rewrites the XXXXXX in this buffer in place, so pattern then holds the real
    // directory name.
    char pattern[] = "/tmp/devserver-test-XXXXXX";
    if (!::mkdtemp(pattern)) {
        startError_ = std::string("cannot make a temporary directory: ") + std::strerror(errno);
        return;
    }
    directory_ = pattern;
    logPath_ = directory_ + "/requests.jsonl";

    // Port 0 lets the server take any free port; the real one is read back from its "listening on"
    // line.
    std::vector<std::string> arguments = {programPath(), "--port", "0", "--log", logPath_};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    // The char pointers point into the strings of arguments, which stay alive in the child until
    // execv copies them.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        startError_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // Taken before fork so the child can tell whether its parent already died before
    // PR_SET_PDEATHSIG was armed.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec. The server dies with the test process,
        // even when a test crashes before its destructor runs.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A different parent means the test process exited in that gap and the death signal would
        // never come, so the child quits instead of leaving a server behind.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        startError_ = std::string("fork: ") + std::strerror(errno);
        return;
    }

    // Read stdout until the "listening on" line; the server prints it once it accepts.
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMilliseconds);
    while (port_ == 0) {
        // Each poll waits only for the time left, so the whole start never exceeds the 20 s limit,
        // however many short reads arrive.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            startError_ = "the devserver printed no port within 20 s";
            break;
        }
        pollfd fd = {pipeFds[0], POLLIN, 0};
        int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[256];
        // A time-out (ready == 0) reads nothing and loops back to the deadline check; a readable
        // pipe that yields 0 bytes is end of file, meaning every writer, the server included, has
        // closed it.
        ssize_t n = ready > 0 ? ::read(pipeFds[0], buffer, sizeof buffer) : 0;
        if (n <= 0) {
            if (ready > 0) {
                startError_ = "the devserver exited before it was ready (" + arguments[0] + ")";
                break;
            }
            continue;
        }
        output.append(buffer, static_cast<size_t>(n));
        for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = output.substr(start, end - start);
            if (line.rfind(listeningPrefix, 0) == 0) {
                size_t colon = line.rfind(':');
                port_ = static_cast<unsigned>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
            }
        }
    }
    ::close(pipeFds[0]);
    // Without a port the child is useless, so it is stopped here and isRunning() reports false.
    if (port_ == 0)
        stop();
}

DevServerProcess::~DevServerProcess()
{
    stop();
    // directory_ stays empty when mkdtemp failed, and then there is nothing to delete.
    if (!directory_.empty()) {
        ::unlink(logPath_.c_str());
        ::rmdir(directory_.c_str());
    }
}

void DevServerProcess::stop()
{
    // pid_ is -1 before a fork, after a failed fork and after an earlier stop(), so a second call
    // does nothing.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // A clean exit takes milliseconds; do not let a stuck server hang the test run.
    for (int i = 0; i < 200; ++i) {
        // Polled 200 times 10 ms apart: a server that ignores SIGTERM for 2 s is killed.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string DevServerProcess::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string DevServerProcess::storeBaseURL() const
{
    // Same port as baseURL(), reached under the host name localhost instead of the numeric
    // address.
    return "http://localhost:" + std::to_string(port_);
}

std::vector<LoggedRequest> DevServerProcess::requestLog() const
{
    std::vector<LoggedRequest> entries;
    std::ifstream in(logPath_);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions: a line that is not a JSON object, such as a half-written
        // last line, is skipped.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_discarded() || !value.is_object())
            continue;
        LoggedRequest entry;
        entry.time = value.value("time", 0.0);
        entry.method = value.value("method", "");
        entry.path = value.value("path", "");
        entry.rawQuery = value.value("raw_query", "");
        const nlohmann::json query = value.value("query", nlohmann::json::object());
        for (const auto& [key, item] : query.items())
            entry.query[key] = item.is_string() ? item.get<std::string>() : item.dump();
        const nlohmann::json headers = value.value("headers", nlohmann::json::object());
        for (const auto& [key, item] : headers.items())
            entry.headers[key] = item.is_string() ? item.get<std::string>() : item.dump();
        entry.body = value.value("body", "");
        // A body logged as base64 is decoded back into raw bytes; any other encoding keeps the
        // logged text.
        if (value.value("body_encoding", "text") == "base64") {
            gsize size = 0;
            guchar* decoded = g_base64_decode(entry.body.c_str(), &size);
            entry.body.assign(reinterpret_cast<const char*>(decoded), size);
            g_free(decoded);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void DevServerProcess::clearRequestLog()
{
    // The server appends (O_APPEND), so its next line lands at the start of the emptied file.
    if (::truncate(logPath_.c_str(), 0) != 0) {
        // Nothing logged yet, or the file is gone: there is nothing to clear.
    }
}

// Binding to port 0 makes the kernel choose a free port; getsockname reads it, and once the socket
// is closed nothing listens there.
unsigned closedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace testsupport
