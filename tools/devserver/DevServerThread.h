#pragma once
// Runs a DevServer on a thread of its own, with its own main context, so that a test can
// start the server in-process and talk to it from its own thread (blocking or on its own
// loop) without the two loops waiting on each other. Owned by the caller; the destructor
// stops the server and joins the thread. Any thread may call the accessors.

#include "tools/devserver/DevServerOptions.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <glib.h>

namespace devserver {

class DevServer;

class DevServerThread {
public:
    static std::unique_ptr<DevServerThread> start(DevServerOptions options, std::string& error);
    ~DevServerThread();
    DevServerThread(const DevServerThread&) = delete;
    DevServerThread& operator=(const DevServerThread&) = delete;

    unsigned port() const { return port_; }
    std::string baseURL() const { return baseURL_; }
    std::string storeBaseURL() const;
    // The request log so far (as GET /__log answers it).
    nlohmann::json requestLog() const;

private:
    DevServerThread() = default;
    void run(DevServerOptions options, std::string* error, bool* started);

    std::thread thread_;
    GMainContext* context_ = nullptr;
    std::atomic<bool> stopping_ = false;
    std::shared_ptr<DevServer> server_; // made and destroyed on thread_
    unsigned port_ = 0;
    std::string baseURL_;
};

} // namespace devserver
