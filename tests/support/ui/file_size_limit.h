// A child process whose files may not grow past a size: the disk that fills while a file is
// written, without filling a disk. The child runs a piece of the test and hands back a text.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <functional>
#include <string>

namespace uitest {

// Runs `work` in a forked child whose writes to files fail with EFBIG ("File too large") past
// `bytes` (RLIMIT_FSIZE with SIGXFSZ ignored, as a full disk fails them with ENOSPC) and
// returns the text it returned. The child ends at once after it; an exception or an abnormal
// end comes back as a text saying so, which no test expects.
inline std::string InChildWithFileSizeLimit(rlim_t bytes, const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "<pipe failed>";
    const pid_t child = fork();
    if (child < 0) return "<fork failed>";
    if (child == 0) {
        close(pipeEnds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        std::string result;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            result = "<setrlimit failed>";
        } else {
            try {
                result = work();
            } catch (const std::exception& e) {
                result = std::string("<exception: ") + e.what() + ">";
            } catch (...) {
                result = "<exception>";
            }
        }
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = write(pipeEnds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += "<child ended with status " + std::to_string(status) + ">";
    return result;
}

}  // namespace uitest
