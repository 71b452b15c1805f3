/*
 * Runs a DevServer on a new thread whose default is a fresh GMainContext. start() blocks until the
 * server's own start() has succeeded or failed, and the thread then iterates that context until
 * the destructor sets stopping_.
 */
#include "tools/devserver/DevServerThread.h"

#include "tools/devserver/DevServer.h"

#include <condition_variable>
#include <mutex>

namespace devserver {

namespace {

struct StartSignal {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

} // namespace

std::unique_ptr<DevServerThread> DevServerThread::start(DevServerOptions options, std::string& error)
{
    std::unique_ptr<DevServerThread> runner(new DevServerThread());
    runner->context_ = g_main_context_new();
    bool started = false;
    StartSignal signal;
    DevServerThread* raw = runner.get();
    // The lambda holds references to start()'s locals. This works only because start() waits for
    // done, and the thread touches none of them after setting it.
    runner->thread_ = std::thread([raw, options = std::move(options), &error, &started, &signal]() mutable {
        // Pushed before create() so that the server adopts this context.
        g_main_context_push_thread_default(raw->context_);
        raw->server_ = DevServer::create(std::move(options));
        bool ok = raw->server_->start(error);
        if (ok) {
            raw->port_ = raw->server_->port();
            raw->baseURL_ = raw->server_->baseURL();
        }
        {
            std::lock_guard lock(signal.mutex);
            started = ok;
            signal.done = true;
        }
        signal.condition.notify_one();
        // Not a GMainLoop: a quit that came before the loop started would be lost.
        while (ok && !raw->stopping_.load())
            g_main_context_iteration(raw->context_, TRUE);
        raw->server_.reset();
        // Let closing connections and stolen streams finish on this context.
        while (g_main_context_iteration(raw->context_, FALSE)) {
        }
        g_main_context_pop_thread_default(raw->context_);
    });
    std::unique_lock lock(signal.mutex);
    signal.condition.wait(lock, [&] { return signal.done; });
    // Dropping runner runs the destructor, which wakes and joins the thread.
    if (!started)
        return nullptr; // the destructor joins the finished thread
    return runner;
}

DevServerThread::~DevServerThread()
{
    stopping_ = true;
    // The wakeup makes a blocking iteration return, so the loop rechecks stopping_.
    if (context_)
        g_main_context_wakeup(context_);
    if (thread_.joinable())
        thread_.join();
    if (context_)
        g_main_context_unref(context_);
}

std::string DevServerThread::storeBaseURL() const
{
    return "http://localhost:" + std::to_string(port_);
}

nlohmann::json DevServerThread::requestLog() const
{
    return server_ ? server_->requestLog().entries() : nlohmann::json::array();
}

} // namespace devserver
