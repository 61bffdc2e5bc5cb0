// A MariaDB server of a test's own, in a temporary folder on a free port, started through the
// project's script, so that a test may stop, kill and restart it without touching the suite's.
#pragma once

#include <string>

// A free TCP port on the loopback address, as the kernel hands one out.
int FreeLoopbackPort();

class PrivateServer {
public:
    // Starts the server; `name` begins its folder's name under the temporary folder.
    // `serverOptions` are added to the server's command line at every start
    // ("--log-bin --binlog-format=STATEMENT"); only options, no quotes.
    explicit PrivateServer(const std::string& name = "velmo-private-server", std::string serverOptions = "");
    // Stops it (quietly) and removes its folder.
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    void Start();
    void Stop();
    // SIGKILL: no shutdown, nothing flushed but what the engine wrote as it went; returns when
    // the process is gone.
    void Kill();
    int Port() const { return port_; }
    const std::string& Dir() const { return dir_; }

private:
    void Run(const std::string& what, bool mustWork = true);
    std::string dir_;
    std::string serverOptions_;
    int port_ = 0;
};
