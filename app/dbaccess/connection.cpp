// TDbConnection over Connector/C.
#include "app/dbaccess/connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/dbaccess/row_statements.h"
#include "platform/data/field.h"
#include "platform/rtl/text.h"

namespace velmo::db {

void ResultDeleter::operator()(st_mysql_res* result) const {
    if (result) mysql_free_result(result);
}

}  // namespace velmo::db

namespace {

// The layer's own statements (its questions about the server and its tables) are not reported
// to the statement hook while one of these lives; the reporting is as it was after it.
class QuietStatements {
public:
    explicit QuietStatements(bool& quiet) : quiet_(quiet), was_(quiet) { quiet_ = true; }
    ~QuietStatements() { quiet_ = was_; }
    QuietStatements(const QuietStatements&) = delete;
    QuietStatements& operator=(const QuietStatements&) = delete;

private:
    bool& quiet_;
    bool was_;
};

void InitClientLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The last error on a link. The server words its messages in the link's character set,
// latin5, quoting the offending value in it ("Duplicate entry '\xC7elik'"); the client
// library's own (numbers 2000 to 2999) quote what we passed it, UTF-8.
std::string LinkErrorText(MYSQL* handle) {
    const unsigned code = mysql_errno(handle);
    const char* message = mysql_error(handle);
    if (code >= 2000 && code <= 2999) return Trim(message);
    return Trim(Latin5ToUtf8(message));
}

// True when every byte is below 0x80: such text is the same in UTF-8 and latin5, and the
// statements and values of posted rows almost always are.
bool IsAscii(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    }
    return true;
}

// Errors after which the link is gone: the client found the server away or lost it during
// the statement, or the server said it killed the connection.
bool IsLostLinkError(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED ||
           code == ER_CONNECTION_KILLED;
}

std::string CellText(MYSQL_ROW row, const unsigned long* lengths, unsigned i) {
    std::string out;
    if (row[i]) AppendLatin5AsUtf8(out, std::string_view(row[i], lengths[i]));
    return out;
}

}  // namespace

TDbConnection::TDbConnection(TComponent* owner) : TComponent(owner) {}

TDbConnection::~TDbConnection() {
    // Datasets may outlive the connection's destruction order; they must not call back.
    for (auto* client : clients_)
        client->CloseForDisconnect();
    clients_.clear();
    if (handle_) mysql_close(handle_);
    handle_ = nullptr;
    CloseDroppedHandles();
}

void TDbConnection::SetConnected(bool value) {
    // Connecting on purpose is allowed inside a transaction; its later statements still fail,
    // as the new link's generation tells.
    if (value) {
        if (!handle_) Connect();
    } else if (Connected()) {
        Disconnect();
    }
}

void TDbConnection::EnsureConnected() {
    if (transactionDepth_ > 0 && (!handle_ || linkGeneration_ != transactionGeneration_))
        throw EDatabaseError(kTransactionLinkLost);
    if (!handle_) Connect();
}

std::string TDbConnection::PropertyValue(std::string_view name) const {
    for (const auto& line : Properties) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (SameText(Trim(std::string_view(line).substr(0, eq)), name))
            return Trim(std::string_view(line).substr(eq + 1));
    }
    return {};
}

void TDbConnection::Connect() {
    InitClientLibraryOnce();
    MYSQL* handle = mysql_init(nullptr);
    if (!handle) throw EDatabaseError("Cannot connect to SQL server");
    const std::string codepage = PropertyValue("codepage");
    // The escaping routine must know the link's character set before the first statement.
    // Texts are converted to latin5 on the way out, so without a codepage the link still
    // speaks latin5; only the SET CHARACTER SET statement is left out.
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, codepage.empty() ? "latin5" : codepage.c_str());
    // Under Connector/C "localhost" means the Unix socket and ignores the port; the stored
    // settings mean the TCP server at that port, as the original client took them.
    const std::string host = SameText(HostName, "localhost") ? std::string("127.0.0.1") : HostName;
    const unsigned port = Port == 0 ? 3306u : static_cast<unsigned>(Port);
    // CLIENT_FOUND_ROWS: an UPDATE that rewrites a row with its own values still counts it,
    // so "no row matched" really means the row is gone.
    const bool wasLost = linkLost_;
    if (!mysql_real_connect(handle, host.empty() ? nullptr : host.c_str(), User.c_str(), Password.c_str(),
                            Database.empty() ? nullptr : Database.c_str(), port, nullptr, CLIENT_FOUND_ROWS)) {
        const std::string message = LinkErrorText(handle);
        const unsigned code = mysql_errno(handle);
        mysql_close(handle);
        if (message.empty()) throw EDatabaseError("Cannot connect to SQL server");
        throw EDbSqlError("SQL Error: " + message, code, wasLost ? kReconnectFailedAdvice : "");
    }
    handle_ = handle;
    ++linkGeneration_;
    linkLost_ = false;
    sessionLocks_ = 0;
    try {
        if (!codepage.empty()) {
            Send("SET CHARACTER SET " + codepage);
            // SET CHARACTER SET makes the server read our literals in the default database's
            // character set; with no database selected (creating a new firm) or a foreign one
            // that is the server's default, and Turkish letters would be lost on the way in.
            Send("SET character_set_connection = " + codepage);
        }
        SetUpSession();
    } catch (...) {
        // A link that drops right here went to the dropped ones; either way the connection
        // is as it was before this attempt.
        if (handle_) mysql_close(handle_);
        handle_ = nullptr;
        linkLost_ = wasLost;
        throw;
    }
}

void TDbConnection::SetUpSession() {
    // One question for what the link must know of the server: the statement size it takes, and
    // whether its binary log is statement-based (which refuses InnoDB writes at READ COMMITTED).
    static constexpr char kAsk[] = "SELECT @@max_allowed_packet, @@log_bin AND @@binlog_format = 'STATEMENT'";
    // The layer's own statements, as its questions about tables, are not reported.
    const QuietStatements quiet(quiet_);
    if (mysql_real_query(handle_, kAsk, sizeof kAsk - 1) != 0) RaiseLinkError();
    bool statementLog = false;
    {
        velmo::db::DbResultPtr result(mysql_store_result(handle_));
        if (!result) RaiseLinkError();
        if (MYSQL_ROW row = mysql_fetch_row(result.get())) {
            if (row[0]) maxStatementBytes_ = std::strtoull(row[0], nullptr, 10);
            statementLog = row[1] && std::strcmp(row[1], "1") == 0;
        }
    }
    readCommitted_ = !statementLog;
    if (readCommitted_) Send("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    // The server's own waits are 50 seconds for a row and a day for a table: a save held up by
    // another program's open transaction would freeze the window for minutes.
    const std::string wait = std::to_string(kLockWaitSeconds);
    Send("SET SESSION innodb_lock_wait_timeout = " + wait + ", SESSION lock_wait_timeout = " + wait);
}

void TDbConnection::Disconnect() {
    // Copy: a closing dataset may detach itself while we walk the list.
    const auto clients = clients_;
    for (auto* client : clients) {
        try {
            client->CloseForDisconnect();
        } catch (...) {
            // A dataset that fails to close must not keep the others open.
        }
    }
    tables_.clear();
    keepsTransactions_.clear();
    sessionLocks_ = 0;
    ++linkGeneration_;
    if (handle_) mysql_close(handle_);
    handle_ = nullptr;
    linkLost_ = false;
    CloseDroppedHandles();
}

void TDbConnection::RaiseLinkError(const char* fallback) {
    const std::string message = LinkErrorText(handle_);
    const unsigned code = mysql_errno(handle_);
    const bool lost = IsLostLinkError(code);
    if (lost) MarkLinkLost();
    if (message.empty() && fallback) throw EDatabaseError(fallback);
    throw EDbSqlError("SQL Error: " + message, code, lost ? kLostLinkAdvice : "");
}

void TDbConnection::MarkLinkLost() {
    // The failed statement is reported, not sent again; the next one connects first. What was
    // learned about tables belonged to the dead link.
    droppedHandles_.push_back(handle_);
    handle_ = nullptr;
    linkLost_ = true;
    tables_.clear();
    keepsTransactions_.clear();
    sessionLocks_ = 0;
    ++linkGeneration_;
}

void TDbConnection::CloseDroppedHandles() {
    for (MYSQL* dropped : droppedHandles_)
        mysql_close(dropped);
    droppedHandles_.clear();
}

void TDbConnection::Send(const std::string& sql) {
    if (OnStatement && !quiet_) OnStatement(sql);
    int failed;
    if (IsAscii(sql)) {
        failed = mysql_real_query(handle_, sql.data(), sql.size());
    } else {
        const std::string wire = Utf8ToLatin5(sql);
        failed = mysql_real_query(handle_, wire.data(), wire.size());
    }
    if (failed != 0) RaiseLinkError();
    if (LoseReplyOf && LoseReplyOf(sql)) {
        if (MYSQL_RES* result = mysql_store_result(handle_)) mysql_free_result(result);
        MarkLinkLost();
        throw EDbSqlError("SQL Error: Lost connection to server during query", CR_SERVER_LOST, kLostLinkAdvice);
    }
}

void TDbConnection::DrainMoreResults() {
    // A statement that yields further results (a procedure call) must leave the link
    // clean, or the next statement fails with "Commands out of sync".
    while (mysql_more_results(handle_)) {
        if (mysql_next_result(handle_) > 0) RaiseLinkError();
        if (MYSQL_RES* extra = mysql_store_result(handle_))
            mysql_free_result(extra);
        else if (mysql_errno(handle_) != 0)
            RaiseLinkError();
    }
}

std::uint64_t TDbConnection::ExecuteStatement(const std::string& sql) {
    EnsureConnected();
    Send(sql);
    std::uint64_t matched = 0;
    if (MYSQL_RES* result = mysql_store_result(handle_)) {
        mysql_free_result(result);
    } else {
        // No result and an error: the rows did not all come (the link dropped while they did).
        if (mysql_field_count(handle_) != 0 || mysql_errno(handle_) != 0) RaiseLinkError();
        matched = mysql_affected_rows(handle_);
    }
    DrainMoreResults();
    return matched;
}

velmo::db::DbResultPtr TDbConnection::OpenResult(const std::string& sql) {
    EnsureConnected();
    // What the dropped link held, a new one would not: the work under it must learn of the drop.
    const bool mayRunAgain = transactionDepth_ == 0 && sessionLocks_ == 0;
    try {
        Send(sql);
    } catch (const EDbSqlError&) {
        if (!mayRunAgain || !linkLost_) throw;
        Connect();
        Send(sql);
    }
    velmo::db::DbResultPtr result(mysql_store_result(handle_));
    if (!result) {
        // The client gives no result both for a statement without rows and for rows that did
        // not all come; only the error number tells the dropped link.
        if (mysql_field_count(handle_) != 0 || mysql_errno(handle_) != 0) RaiseLinkError();
        DrainMoreResults();
        throw EDatabaseError("Can not open a Resultset");
    }
    DrainMoreResults();
    return result;
}

std::string TDbConnection::EscapeString(std::string_view utf8) {
    std::string escaped;
    AppendEscaped(escaped, utf8);
    return escaped;
}

void TDbConnection::AppendEscaped(std::string& out, std::string_view utf8) {
    // Every text spliced into a statement comes through here: a NUL would be stored where no
    // one can type it, or end the text early for whoever reads it back.
    if (utf8.find('\0') != std::string_view::npos) throw EDatabaseError(NulCharacterRefusal("Metin"));
    EnsureConnected();
    // Escaping adds only ASCII backslashes: ASCII text is escaped straight into out, the
    // rest as the latin5 the server reads and back.
    const bool ascii = IsAscii(utf8);
    const std::string latin5 = ascii ? std::string() : Utf8ToLatin5(utf8);
    const std::string_view in = ascii ? utf8 : std::string_view(latin5);
    std::string converted;
    std::string& target = ascii ? out : converted;
    const std::size_t at = target.size();
    target.resize(at + in.size() * 2 + 1);
    const unsigned long n = mysql_real_escape_string(handle_, target.data() + at, in.data(), in.size());
    // The client signals text it cannot escape with (unsigned long)-1; never send it unescaped.
    if (n == static_cast<unsigned long>(-1)) {
        target.resize(at);
        throw EDatabaseError("Cannot escape a text for the SQL server");
    }
    target.resize(at + n);
    if (!ascii) AppendLatin5AsUtf8(out, converted);
}

const velmo::db::TableInfo& TDbConnection::TableMetadata(const std::string& table) {
    EnsureConnected();
    if (auto it = tables_.find(table); it != tables_.end()) return it->second;
    velmo::db::TableInfo info;
    const QuietStatements quiet(quiet_);

    // SHOW KEYS names the database too, so that a table of another database that the
    // statement named as db.table resolves the same way.
    std::string schema = Database;
    std::string bare = table;
    if (const auto dot = table.find('.'); dot != std::string::npos) {
        schema = table.substr(0, dot);
        bare = table.substr(dot + 1);
    }
    {
        auto keys = OpenResult("SHOW KEYS FROM " + velmo::db::SqlIdentifier(schema) + "." +
                               velmo::db::SqlIdentifier(bare));
        const unsigned n = mysql_num_fields(keys.get());
        int keyNameCol = -1, columnCol = -1;
        MYSQL_FIELD* fields = mysql_fetch_fields(keys.get());
        for (unsigned i = 0; i < n; ++i) {
            const std::string name = fields[i].name;
            if (SameText(name, "Key_name")) keyNameCol = static_cast<int>(i);
            if (SameText(name, "Column_name")) columnCol = static_cast<int>(i);
        }
        while (MYSQL_ROW row = mysql_fetch_row(keys.get())) {
            const unsigned long* lengths = mysql_fetch_lengths(keys.get());
            if (keyNameCol < 0 || columnCol < 0) break;
            const std::string keyName = CellText(row, lengths, static_cast<unsigned>(keyNameCol));
            if (keyName.rfind("PRI", 0) == 0)
                info.primaryKey.push_back(CellText(row, lengths, static_cast<unsigned>(columnCol)));
        }
    }
    std::vector<std::pair<std::string, std::string>> defaultExpressions;
    {
        auto columns = OpenResult(
            "SELECT COLUMN_NAME, COLUMN_DEFAULT, EXTRA, DATA_TYPE FROM information_schema.COLUMNS WHERE "
            "TABLE_SCHEMA='" +
            EscapeString(schema) + "' AND TABLE_NAME='" + EscapeString(bare) + "' ORDER BY ORDINAL_POSITION");
        while (MYSQL_ROW row = mysql_fetch_row(columns.get())) {
            const unsigned long* lengths = mysql_fetch_lengths(columns.get());
            const std::string name = CellText(row, lengths, 0);
            info.columns.push_back(name);
            info.dataTypes.push_back(CellText(row, lengths, 3));
            const std::string extra = CellText(row, lengths, 2);
            if (extra.find("auto_increment") != std::string::npos) info.autoIncrement.push_back(name);
            // The server writes "NULL" for a nullable column without a default: no default.
            if (row[1] && !SameText(Trim(CellText(row, lengths, 1)), "NULL"))
                defaultExpressions.emplace_back(name, CellText(row, lengths, 1));
        }
    }
    if (!defaultExpressions.empty()) {
        std::string select = "SELECT ";
        for (std::size_t i = 0; i < defaultExpressions.size(); ++i) {
            if (i) select += ",";
            select += defaultExpressions[i].second;
        }
        auto values = OpenResult(select);
        if (MYSQL_ROW row = mysql_fetch_row(values.get())) {
            const unsigned long* lengths = mysql_fetch_lengths(values.get());
            for (unsigned i = 0; i < defaultExpressions.size(); ++i) {
                if (row[i]) info.defaults[defaultExpressions[i].first] = CellText(row, lengths, i);
            }
        }
    }
    return tables_.emplace(table, std::move(info)).first->second;
}

bool TDbConnection::KeepsTransactions(const std::string& table) {
    EnsureConnected();
    if (auto it = keepsTransactions_.find(table); it != keepsTransactions_.end()) return it->second;
    const QuietStatements quiet(quiet_);
    const velmo::db::DbResultPtr result = OpenResult(
        "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = '" +
        EscapeString(table) + "'");
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    const bool keeps = row && row[0] && SameText(row[0], "YES");
    return keepsTransactions_.emplace(table, keeps).first->second;
}

void TDbConnection::ForgetTableMetadata() {
    tables_.clear();
    // The login's bring-up-to-date may have moved a table to InnoDB: its engine is asked again.
    keepsTransactions_.clear();
    ++tablesForgotten_;
}

void TDbConnection::AttachClient(velmo::db::DbConnectionClient* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TDbConnection::DetachClient(velmo::db::DbConnectionClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void TDbConnection::RollbackQuietly() noexcept {
    if (!handle_ || linkGeneration_ != transactionGeneration_) return;  // the server threw it away
    try {
        if (OnStatement && !quiet_) OnStatement("ROLLBACK");
    } catch (...) {
        // A tracing hook must not keep the transaction open.
    }
    static constexpr char kRollback[] = "ROLLBACK";
    if (mysql_real_query(handle_, kRollback, sizeof kRollback - 1) != 0) {
        MarkLinkLost();
        return;
    }
    if (MYSQL_RES* result = mysql_store_result(handle_)) mysql_free_result(result);
}

TDbTransaction::TDbTransaction(TDbConnection* link) : link_(link) {
    if (!link_) throw EDatabaseError("Database connection component is not assigned");
    if (link_->transactionDepth_ > 0) {
        ++link_->transactionDepth_;
        return;
    }
    link_->EnsureConnected();
    link_->ExecuteStatement("START TRANSACTION");
    link_->transactionDepth_ = 1;
    link_->transactionGeneration_ = link_->linkGeneration_;
    link_->transactionDoomed_ = false;
    outermost_ = true;
}

TDbTransaction::~TDbTransaction() {
    if (ended_) return;
    if (!outermost_) {
        --link_->transactionDepth_;
        link_->transactionDoomed_ = true;
        return;
    }
    link_->transactionDepth_ = 0;
    link_->RollbackQuietly();
}

void TDbTransaction::Commit() {
    if (ended_) return;
    if (!outermost_) {
        ended_ = true;
        --link_->transactionDepth_;
        return;
    }
    TDbConnection& c = *link_;
    if (!c.handle_ || c.linkGeneration_ != c.transactionGeneration_) {
        ended_ = true;
        c.transactionDepth_ = 0;
        throw EDatabaseError(kTransactionLinkLost);
    }
    if (c.transactionDoomed_) throw EDatabaseError(kTransactionAbandoned);  // the destructor rolls back
    try {
        c.ExecuteStatement("COMMIT");
    } catch (...) {
        // A COMMIT that failed on a live link is rolled back here; one whose link dropped
        // left nothing the server keeps.
        ended_ = true;
        c.transactionDepth_ = 0;
        c.RollbackQuietly();
        throw;
    }
    ended_ = true;
    c.transactionDepth_ = 0;
}
