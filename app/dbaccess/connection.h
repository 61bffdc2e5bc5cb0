// TDbConnection: the one link to the MariaDB server, opened over Connector/C with the
// client character set of its "codepage" property, and the list of datasets that use it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dbaccess/db_errors.h"
#include "platform/rtl/component.h"

struct st_mysql;
struct st_mysql_res;

namespace velmo::db {

struct ResultDeleter {
    void operator()(st_mysql_res* result) const;
};
// A fetched result, freed on every path.
using DbResultPtr = std::unique_ptr<st_mysql_res, ResultDeleter>;

// Something that holds rows of the connection open and must close when it disconnects.
class DbConnectionClient {
public:
    virtual void CloseForDisconnect() = 0;

protected:
    ~DbConnectionClient() = default;
};

// What the layer learns about a table once per server link.
struct TableInfo {
    std::vector<std::string> primaryKey;          // column names, in key order
    std::map<std::string, std::string> defaults;  // column -> default text as the server gives it
    std::vector<std::string> autoIncrement;       // columns filled by the server
    std::vector<std::string> columns;             // in table order
    std::vector<std::string> dataTypes;           // of each column, as the server names it: "float", "decimal"
};

}  // namespace velmo::db

class TDbConnection : public TComponent {
public:
    explicit TDbConnection(TComponent* owner = nullptr);
    ~TDbConnection() override;

    // Stored only; an open link is not changed. Set them while Connected is false.
    std::string Protocol = "mysql-5";
    std::string HostName;
    int Port = 3306;  // 0 means 3306
    std::string Database;
    std::string User;
    std::string Password;
    // Lines "name=value"; "codepage" is the client character set sent after every connect.
    std::vector<std::string> Properties;
    // The server's own autocommit: a statement outside a TDbTransaction commits by itself.
    bool AutoCommit = true;
    bool LoginPrompt = false;

    // True while a link is open, and while a link that dropped waits for the next statement
    // to open it again (LinkLost).
    bool Connected() const { return handle_ != nullptr || linkLost_; }
    // true connects, or opens again a link that dropped ("SQL Error: ..." / "Cannot connect
    // to SQL server" on failure, staying as it was; a link that dropped and cannot be opened
    // again adds kReconnectFailedAdvice); false closes every dataset on the
    // connection, then ends the link and forgets what it learned about tables. Setting the
    // current value otherwise does nothing.
    void SetConnected(bool value);
    // Connects when no link is open; every dataset operation and script calls it first.
    // A link that dropped is opened again here with the same settings, character set and
    // database; the datasets keep their fetched rows. Inside a transaction whose link dropped
    // or was opened again it raises instead (kTransactionLinkLost): the rest of that work
    // must not go on, committing by itself, on a new link.
    void EnsureConnected();
    // True from a statement that failed because the link dropped (the server went away, the
    // connection was killed or idled past wait_timeout) until the next statement connects
    // again. That statement failed and said so (its error adds kLostLinkAdvice): nothing but a
    // read found dead at its start (OpenResult) is ever sent again by itself, so a script that
    // lost its link stopped there and only the next user action reconnects.
    bool LinkLost() const { return linkLost_; }

    // The trimmed value of a property line ("" when missing).
    std::string PropertyValue(std::string_view name) const;

    // ---- used by the datasets and script processors ----
    // Runs one statement (UTF-8, sent as latin5) that may or may not return rows; a result
    // is drained and freed. Returns the rows matched, as CLIENT_FOUND_ROWS counts them.
    std::uint64_t ExecuteStatement(const std::string& sql);
    // Runs a statement that must return rows: "Can not open a Resultset" after it ran
    // when it returned none. A link found dead at it (the server restarted, the connection
    // killed or idled away) is opened again once and the statement sent again, outside a
    // transaction and while no named lock is held (CountSessionLock): a read has shown nothing
    // yet and changes nothing. A link that drops while the rows come raises the lost link.
    velmo::db::DbResultPtr OpenResult(const std::string& sql);
    // The text escaped for use inside single quotes: converted to latin5, escaped by the
    // client library on the open link, and back to UTF-8. A text with a NUL in it is refused
    // with EDatabaseError (NulCharacterRefusal), before anything connects.
    std::string EscapeString(std::string_view utf8);
    // EscapeString appended to out.
    void AppendEscaped(std::string& out, std::string_view utf8);
    // Primary key, defaults, auto-increment columns and the columns of a table, asked once per
    // link: kept until the link closes, drops or is opened again, or ForgetTableMetadata.
    const velmo::db::TableInfo& TableMetadata(const std::string& table);
    // Forgets what the link learnt of the tables, so that the next use asks the server again:
    // for the work that has just changed tables on this link (a firm's tables brought up to date).
    void ForgetTableMetadata();
    // Changes whenever a link opens or closes.
    std::uint64_t LinkGeneration() const { return linkGeneration_; }
    // Changes whenever a TableInfo that TableMetadata returned may be gone (a link opened or
    // closed, ForgetTableMetadata): a holder of one compares it before use.
    std::uint64_t TableMetadataGeneration() const { return linkGeneration_ + tablesForgotten_; }

    void AttachClient(velmo::db::DbConnectionClient* client);
    void DetachClient(velmo::db::DbConnectionClient* client);

    // Called with every statement text before it is sent (a hook for tests and tracing);
    // the layer's own questions about a table's keys and defaults are not reported.
    std::function<void(const std::string&)> OnStatement;
    // A test's fault: asked after the server carried out a statement; true makes the layer take
    // it as a link that dropped before the reply came (the statement fails as a lost link). The
    // hook ends the connection on the server itself, as a real drop would.
    std::function<bool(const std::string&)> LoseReplyOf;

    st_mysql* Handle() const { return handle_; }

    // True while a TDbTransaction is open on this connection.
    bool InTransaction() const { return transactionDepth_ > 0; }

    // The longest statement the server takes on this link, in bytes (its max_allowed_packet
    // as read at connect; 1 MiB before the first connect).
    std::uint64_t MaxStatementBytes() const { return maxStatementBytes_; }
    // True when the link works at READ COMMITTED. Every connect asks for it: the document's
    // named lock already orders the writers of one document, and at READ COMMITTED the server
    // takes no gap locks between neighbouring numbers, so two users saving their own documents
    // do not deadlock. A server whose binary log is statement-based refuses InnoDB writes at
    // that level (error 1665): there the link keeps the server's own level, and the saves'
    // retry of a deadlocked transaction carries the rest.
    bool ReadCommitted() const { return readCommitted_; }

    // True when `table` of the link's database is kept by an engine with transactions (InnoDB),
    // so that a transaction that does not commit leaves nothing of itself in it; false for one
    // that keeps none (MyISAM, as a firm whose move to InnoDB failed still has) or that is not
    // there. Asked once per link.
    bool KeepsTransactions(const std::string& table);

    // The named locks (GET_LOCK) held on the open link, counted by whoever takes and lets go of
    // one. They live in the server's session and die with the link, so a read whose link is
    // found dead is not run again on a new link while one is held: its holder must learn that
    // it lost it. A link that drops or closes counts none.
    void CountSessionLock(int delta) { sessionLocks_ += delta; }

private:
    friend class TDbTransaction;
    // Ends the open transaction with ROLLBACK on its own link; never raises. A link that does
    // not take the ROLLBACK is closed, so that the server throws the transaction away and the
    // next statement starts clean instead of carrying it on.
    void RollbackQuietly() noexcept;

    void Connect();
    void SetUpSession();
    void Disconnect();
    [[noreturn]] void RaiseLinkError(const char* fallback = nullptr);
    void MarkLinkLost();
    void CloseDroppedHandles();
    void Send(const std::string& sql);
    void DrainMoreResults();

    st_mysql* handle_ = nullptr;
    bool linkLost_ = false;
    // Links that dropped: open datasets still read rows out of their results, so they are
    // closed only with the datasets (on disconnect).
    std::vector<st_mysql*> droppedHandles_;
    bool quiet_ = false;
    std::uint64_t linkGeneration_ = 0;
    std::vector<velmo::db::DbConnectionClient*> clients_;
    std::map<std::string, velmo::db::TableInfo> tables_;
    std::map<std::string, bool> keepsTransactions_;
    int sessionLocks_ = 0;
    std::uint64_t tablesForgotten_ = 0;
    std::uint64_t maxStatementBytes_ = 1024 * 1024;
    bool readCommitted_ = false;
    int transactionDepth_ = 0;
    std::uint64_t transactionGeneration_ = 0;
    bool transactionDoomed_ = false;
};

// How long a statement of the program's link waits for another user's row locks
// (innodb_lock_wait_timeout) and for a table another link is altering or holds locked
// (lock_wait_timeout), in seconds, set after every connect. The server ends the wait with error
// 1205; a save or delete runs its transaction again up to five times in all, so that a document
// another program keeps locked is given up in about half a minute, not after minutes.
inline constexpr int kLockWaitSeconds = 5;

// The error of a statement (or a commit) inside a transaction whose link dropped or was
// opened again since the transaction began.
inline constexpr const char* kTransactionLinkLost =
    "Connection lost inside a transaction: the transaction was not committed";
// The error of a commit after an inner scope of the same transaction ended without its own.
inline constexpr const char* kTransactionAbandoned = "Transaction was not committed: a part of it failed";

// The statements run on `link` while the scope lives form one transaction: START TRANSACTION
// when it begins, COMMIT from Commit(), ROLLBACK on every other way out (an exception included);
// the destructor never raises. A scope opened while another is open on the same link joins
// it: only the outermost one commits, and an inner one that ends without Commit() makes the
// outer Commit() fail. On tables that keep no transactions (MyISAM) every statement still
// takes effect as it runs. A server-side named lock is not part of a transaction: take it
// before the scope and let it go after the commit.
class TDbTransaction {
public:
    explicit TDbTransaction(TDbConnection* link);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    // Sends COMMIT (the outermost scope) and ends the scope. Raises kTransactionLinkLost when
    // the link dropped or was opened again since the start, kTransactionAbandoned when an inner
    // scope failed, or the server's error; the transaction is rolled back then.
    void Commit();

private:
    TDbConnection* link_;
    bool outermost_ = false;
    bool ended_ = false;
};
