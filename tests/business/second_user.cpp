// The second user of the lock tests: its own link and a save written as the windows write
// theirs, run in this process or in a process of its own.
#include "tests/business/second_user.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "business/document_lock.h"
#include "business/document_save.h"

namespace locktest {

// The link comes back already connected and is owned by the caller; all its settings are in place
// before SetConnected(true).
std::unique_ptr<TDbConnection> OpenLink(const ServerAddress& server, const std::string& database) {
    auto link = std::make_unique<TDbConnection>();
    link->HostName = server.host;
    link->Port = server.port;
    link->User = server.user;
    link->Password = server.password;
    link->Database = database;
    link->Properties = {"codepage=latin5"};
    link->SetConnected(true);
    return link;
}

namespace {

// The line types of a document: a production document keeps consumption (7) and output (1)
// lines under its header of type 17.
std::pair<int, int> LineTypes(int ftp) { return ftp == 17 ? std::pair{7, 1} : std::pair{ftp, ftp}; }

// The number is spliced in as given, so both callers pass it already quoted. Ftp 17 gives Ftp in
// (7,1); any other ftp is repeated, as in Ftp in (2,2).
std::string LineDeletes(const std::string& number, int ftp) {
    const auto [first, second] = LineTypes(ftp);
    return "delete from kvrtm where Fatno=" + number + " and Ftp in (" + std::to_string(first) + "," +
           std::to_string(second) + ")";
}

}  // namespace

bool SaveUnderLock(TDbConnection& link, int ftp, const std::string& number, const std::string& mark,
                   const std::function<void()>& afterHeader, double waitSeconds) {
    // The lock object lives to the end of the function, so every statement below runs while it
    // exists; when it is not held, nothing is written.
    const DocumentLock lock(&link, ftp, number, waitSeconds);
    if (!lock.Held()) return false;
    const StatementText sql(&link);
    const std::string n = sql.Quoted(number);
    const std::string f = std::to_string(ftp);
    link.ExecuteStatement("delete from kvrtn where Fatura=" + n + " and Ftp=" + f);
    link.ExecuteStatement("insert into kvrtn(Fatura,Ftp,Tarih,Firma,Irsaliye) VALUES(" + n + "," + f +
                          ",'2014-03-05 00:00:00'," + sql.Quoted(mark) + "," + sql.Quoted(mark) + ")");
    link.ExecuteStatement(LineDeletes(n, ftp));
    // afterHeader runs with the new header in and no lines at all, the state a test waits for
    // while this link still holds the lock.
    if (afterHeader) afterHeader();
    const auto [first, second] = LineTypes(ftp);
    const int types[] = {first, second};
    for (int sr = 1; sr <= 2; ++sr)
        link.ExecuteStatement("insert into kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES(" +
                              sql.Quoted(mark + "-" + std::to_string(sr)) + ",'2014-03-05 00:00:00'," +
                              std::to_string(types[sr - 1]) + "," + n + "," + std::to_string(sr) + ",0,'TL',1,1," +
                              sql.Quoted(mark) + ",0)");
    return true;
}

bool DeleteUnderLock(TDbConnection& link, int ftp, const std::string& number, double waitSeconds) {
    const DocumentLock lock(&link, ftp, number, waitSeconds);
    if (!lock.Held()) return false;
    const std::string n = StatementText(&link).Quoted(number);
    link.ExecuteStatement(LineDeletes(n, ftp));
    link.ExecuteStatement("delete from kvrtn where Fatura=" + n + " and Ftp=" + std::to_string(ftp));
    return true;
}

// The link and the future live together, and the worker holds only a raw pointer to the link.
struct SecondUserThread::State {
    std::unique_ptr<TDbConnection> link;
    std::future<bool> result;
};

SecondUserThread::SecondUserThread(const ServerAddress& server, const std::string& database,
                                   std::function<bool(TDbConnection&)> work)
    : state_(std::make_unique<State>()) {
    state_->link = OpenLink(server, database);
    TDbConnection* link = state_->link.get();
    state_->result = std::async(std::launch::async, [link, work = std::move(work)] { return work(*link); });
}

// This waits only while Done has not yet taken the result, so the link, freed with state_ after
// this body, is never gone while the work still uses it.
SecondUserThread::~SecondUserThread() {
    if (state_->result.valid()) state_->result.wait();
}

bool SecondUserThread::Done() {
    try {
        // get blocks until the work ends and rethrows whatever it raised, which becomes false
        // here; after get, the future is no longer valid.
        return state_->result.get();
    } catch (...) {
        return false;
    }
}

namespace {

class SaveInThread : public SecondUserSave {
public:
    SaveInThread(const ServerAddress& server, const std::string& database, int ftp, const std::string& number,
                 const std::string& mark, int pauseMs)
        : header_(headerSignal_.get_future()),
          thread_(server, database, [this, ftp, number, mark, pauseMs](TDbConnection& link) {
              return SaveUnderLock(link, ftp, number, mark, [this, pauseMs] {
                  // When the lock is refused this never runs, and HeaderWritten gives false after
                  // its 20-second wait.
                  headerSignal_.set_value();
                  // Sleeping here keeps the document locked, with its header written and its lines
                  // missing, for pauseMs.
                  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
              });
          }) {}
    bool HeaderWritten() override { return header_.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
    bool Saved() override { return thread_.Done(); }

private:
    std::promise<void> headerSignal_;
    std::future<void> header_;
    SecondUserThread thread_;
};

class SaveInProcess : public SecondUserSave {
public:
    // If popen fails, pipe_ is null: every read gives false and Close returns -1.
    explicit SaveInProcess(const std::string& command) : pipe_(popen(command.c_str(), "r")) {}
    ~SaveInProcess() override { Close(); }
    bool HeaderWritten() override { return ReadUntil("header"); }
    // HeaderWritten must come first, because Saved reads on to the end and closes the pipe. True
    // needs a done line and an exit code of 0.
    bool Saved() override {
        const bool done = ReadUntil("done");
        return Close() == 0 && done;
    }

private:
    bool ReadUntil(const std::string& word) {
        char line[256];
        // A line must equal the word plus its newline exactly; a line over 255 characters is read
        // in pieces.
        while (pipe_ && std::fgets(line, sizeof line, pipe_))
            if (std::string(line) == word + "\n") return true;
        return false;
    }
    int Close() {
        // A second call returns the status kept from the first; a child that did not exit normally
        // gives -1.
        if (!pipe_) return status_;
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    FILE* pipe_;
    int status_ = -1;
};

// A word for the shell, quoted.
std::string ShellWord(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::unique_ptr<SecondUserSave> StartSaveInThread(const ServerAddress& server, const std::string& database, int ftp,
                                                  const std::string& number, const std::string& mark, int pauseMs) {
    return std::make_unique<SaveInThread>(server, database, ftp, number, mark, pauseMs);
}

std::unique_ptr<SecondUserSave> StartSaveInProcess(const std::string& tool, const std::string& database, int ftp,
                                                   const std::string& number, const std::string& mark, int pauseMs) {
    // The tool runs as tool, database, ftp, number, save, mark and pauseMs, with each text
    // argument quoted for the shell.
    return std::make_unique<SaveInProcess>(ShellWord(tool) + " " + ShellWord(database) + " " + std::to_string(ftp) +
                                           " " + ShellWord(number) + " save " + ShellWord(mark) + " " +
                                           std::to_string(pauseMs));
}

}  // namespace locktest

namespace locktest {

bool DeleteInProcess(const std::string& tool, const std::string& database, int ftp, const std::string& number) {
    const std::string command = ShellWord(tool) + " " + ShellWord(database) + " " + std::to_string(ftp) + " " +
                                ShellWord(number) + " delete";
    // system gives -1 when no shell could be run; otherwise the child must exit normally with code
    // 0.
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace locktest
