// A test's own MariaDB server through scripts/dbserver.sh.
#include "tests/support/db/private_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

// Binding to port 0 lets the kernel choose a port, which getsockname reads back before the socket
// is closed; the port is only known to be free at that moment.
int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

PrivateServer::PrivateServer(const std::string& name, std::string serverOptions)
    : serverOptions_(std::move(serverOptions)) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed to it.
    std::string pattern = (std::filesystem::temp_directory_path() / (name + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    port_ = FreeLoopbackPort();
    Run("start");
}

PrivateServer::~PrivateServer() {
    // With mustWork false, a failing stop does not throw out of the destructor.
    Run("stop", false);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void PrivateServer::Start() { Run("start"); }

void PrivateServer::Stop() { Run("stop"); }

void PrivateServer::Kill() {
    // The pid comes from the file the server writes in its folder; a missing or empty file leaves
    // pid at 0, which throws.
    std::ifstream pidFile(dir_ + "/mysqld.pid");
    pid_t pid = 0;
    pidFile >> pid;
    if (pid <= 0) throw std::runtime_error("no server pid");
    ::kill(pid, SIGKILL);
    // Signal 0 only tests whether the process exists, polled for at most 200 × 50 ms, that is ten
    // seconds.
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void PrivateServer::Run(const std::string& what, bool mustWork) {
    // The options travel in an environment variable, the script path comes from VELMO_SOURCE_DIR,
    // and the action, folder and port follow; all output goes to <action>.out in the folder, the
    // file named in the error.
    const std::string cmd = "VELMO_DB_SERVER_OPTIONS='" + serverOptions_ +
                            "' bash '" VELMO_SOURCE_DIR "/scripts/dbserver.sh' " + what + " '" + dir_ + "' " +
                            std::to_string(port_) + " >'" + dir_ + "/" + what + ".out' 2>&1";
    if (std::system(cmd.c_str()) != 0 && mustWork)
        throw std::runtime_error("dbserver.sh " + what + " failed; see " + dir_ + "/" + what + ".out");
}
