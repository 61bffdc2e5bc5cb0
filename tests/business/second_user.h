// A second user of one firm's database, as another copy of the program would be: its own link
// to the server, the document lock every window takes, and a save written as the windows
// write theirs (delete the header, insert it, delete the lines, insert them). Used in the
// test process and, through document_lock_user, from a process of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/dbaccess/connection.h"

namespace locktest {

struct ServerAddress {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// The program's kind of link (latin5) to `database`.
std::unique_ptr<TDbConnection> OpenLink(const ServerAddress& server, const std::string& database);

// The header and lines a second user's save of document `ftp`/`number` writes: the header's
// Firma and first note (Irsaliye) are `mark`, the lines are `mark`-1 and `mark`-2 (a production document's, ftp 17, are
// one consumption and one output line). `afterHeader` runs once the header is in and the
// old lines are gone, before the new lines go in. False when the lock was refused.
bool SaveUnderLock(TDbConnection& link, int ftp, const std::string& number, const std::string& mark,
                   const std::function<void()>& afterHeader = {}, double waitSeconds = 10);
// Deletes the document (lines first, as the windows do) under its lock; false when refused.
bool DeleteUnderLock(TDbConnection& link, int ftp, const std::string& number, double waitSeconds = 10);

// Work on a link of its own (opened here, before the thread starts) in a thread.
class SecondUserThread {
public:
    SecondUserThread(const ServerAddress& server, const std::string& database,
                     std::function<bool(TDbConnection&)> work);
    ~SecondUserThread();
    SecondUserThread(const SecondUserThread&) = delete;
    SecondUserThread& operator=(const SecondUserThread&) = delete;
    // Waits for the work; its result (false also when it raised).
    bool Done();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A second user's save (SaveUnderLock) running beside the test, paused `pauseMs` after its
// header.
class SecondUserSave {
public:
    virtual ~SecondUserSave() = default;
    // Waits until its header is in and its old lines are gone; false when it never got there.
    virtual bool HeaderWritten() = 0;
    // Waits until it ends; true when its whole document went in.
    virtual bool Saved() = 0;
};
std::unique_ptr<SecondUserSave> StartSaveInThread(const ServerAddress& server, const std::string& database, int ftp,
                                                  const std::string& number, const std::string& mark, int pauseMs);
// The same save by document_lock_user (`tool`), a process of its own.
// Deletes the document (DeleteUnderLock) from document_lock_user (`tool`), a process of its
// own; true when it did.
bool DeleteInProcess(const std::string& tool, const std::string& database, int ftp, const std::string& number);
std::unique_ptr<SecondUserSave> StartSaveInProcess(const std::string& tool, const std::string& database, int ftp,
                                                   const std::string& number, const std::string& mark, int pauseMs);

}  // namespace locktest
