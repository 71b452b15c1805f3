// tapvert-devserver: the local ad server and static-content server. See README.md.

#include "tools/devserver/DevServer.h"
#include "tools/devserver/DevServerOptions.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    devserver::DevServerOptions options;
    std::string message;
    // Help and version print and exit with 0, a command-line error exits with 2, and a failed
    // start further down exits with 1.
    switch (devserver::DevServerOptions::parse(argc, argv, options, message)) {
    case devserver::DevServerOptions::Outcome::Help:
        std::fputs(devserver::DevServerOptions::usage().c_str(), stdout);
        return 0;
    case devserver::DevServerOptions::Outcome::Version:
        std::printf("%s\n", devserver::DevServerOptions::version().c_str());
        return 0;
    case devserver::DevServerOptions::Outcome::Error:
        std::fprintf(stderr, "tapvert-devserver: %s\n", message.c_str());
        return 2;
    case devserver::DevServerOptions::Outcome::Run:
        break;
    }
    // A client that hangs up must not end the server; the parent may close our stdout.
    std::signal(SIGPIPE, SIG_IGN);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // g_unix_signal_add runs this callback from the main loop rather than inside the signal
    // handler, so quitting the loop here is allowed; returning G_SOURCE_CONTINUE keeps it
    // installed for a second signal.
    auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_CONTINUE;
    };
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);

    int status = 0;
    {
        // The server lives in this block, so it is destroyed before the loop is released.
        auto server = devserver::DevServer::create(options);
        std::string error;
        if (!server->start(error)) {
            std::fprintf(stderr, "tapvert-devserver: %s\n", error.c_str());
            status = 1;
        } else {
            // The port goes out first, on a line of its own, for a parent that reads it; the flush
            // matters because stdout into a pipe is buffered.
            if (options.printPort)
                std::printf("%u\n", server->port());
            std::printf("listening on %s\n", server->baseURL().c_str());
            std::fflush(stdout);
            g_main_loop_run(loop);
        }
    }
    g_main_loop_unref(loop);
    return status;
}
