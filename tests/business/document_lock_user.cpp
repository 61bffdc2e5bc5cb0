// A second user in a process of its own, for the windows' tests: it connects with the test
// server's settings (VELMO_TEST_DB_*) and works on one document under the document lock.
//   document_lock_user DATABASE FTP NUMBER hold        takes the lock, says "held", keeps it
//                                                      until its input closes
//   document_lock_user DATABASE FTP NUMBER save MARK MS says "start", takes the lock, writes
//                                                      the header, says "header", waits MS
//                                                      milliseconds, writes the lines, "done"
//   document_lock_user DATABASE FTP NUMBER delete      deletes the document under the lock
// Exit 0 when done, 2 when the lock was refused, 1 on a failure (its message on stderr).
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "business/document_lock.h"
#include "tests/business/second_user.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: document_lock_user DATABASE FTP NUMBER hold|save|delete [MARK MS]\n";
        return 1;
    }
    try {
        auto env = [](const char* name) {
            const char* v = std::getenv(name);
            if (!v) throw std::runtime_error(std::string(name) + " is not set");
            return std::string(v);
        };
        const locktest::ServerAddress server{env("VELMO_TEST_DB_HOST"), std::stoi(env("VELMO_TEST_DB_PORT")),
                                             env("VELMO_TEST_DB_USER"), env("VELMO_TEST_DB_PASSWORD")};
        auto link = locktest::OpenLink(server, argv[1]);
        const int ftp = std::stoi(argv[2]);
        const std::string number = argv[3];
        const std::string mode = argv[4];
        if (mode == "hold") {
            const DocumentLock lock(link.get(), ftp, number, 10);
            if (!lock.Held()) return 2;
            std::cout << "held" << std::endl;
            for (std::string line; std::getline(std::cin, line);) {
            }
            return 0;
        }
        if (mode == "save" && argc >= 7) {
            const int pause = std::stoi(argv[6]);
            std::cout << "start" << std::endl;
            const bool saved = locktest::SaveUnderLock(*link, ftp, number, argv[5], [pause] {
                std::cout << "header" << std::endl;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            });
            if (!saved) return 2;
            std::cout << "done" << std::endl;
            return 0;
        }
        if (mode == "delete") return locktest::DeleteUnderLock(*link, ftp, number) ? 0 : 2;
        std::cerr << "unknown mode " << mode << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
