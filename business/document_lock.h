// The server-side lock a document is saved, deleted and opened under. On an older database's
// MyISAM tables, which keep no transactions, without it two users saving one number mix their
// lines under one header, a delete in the middle of a save leaves lines without a header, and
// an open reads one save's header with another's lines. The lock is no part of a transaction:
// it is taken before the transaction starts and let go after the commit.
#pragma once

#include <cstdint>
#include <string>

class TDbConnection;

// How long a save, delete or open waits for another user's work on the same document.
inline constexpr double kDocumentLockWaitSeconds = 5;

// What a window was about to do when the lock was not to be had; it names what was not done.
enum class DocumentAction { Save, Delete, Open };

// The SQL expression of a document's lock name: the database, the type and the number as the
// server compares stored numbers (case and trailing blanks as latin5_turkish_ci sees them),
// so "f-100" and "F-100 " are one document, as they are to the deletes of a save. The number
// goes in escaped by the link; the name stays within the server's 64 characters whatever the
// number holds.
std::string DocumentLockNameSql(TDbConnection* link, int ftp, const std::string& number);

// GET_LOCK on the link for document `ftp`/`number`, waiting at most `waitSeconds`; released
// when the object goes (also when the work under it raises) or by Release(). The server
// counts a link's takes of one name, so a window that takes a lock its own link already
// holds is let through, and each take is released once. A failing link raises the layer's
// error from the constructor; an answer of NULL (the server could not take it) is not held.
class DocumentLock {
public:
    DocumentLock(TDbConnection* link, int ftp, const std::string& number,
                 double waitSeconds = kDocumentLockWaitSeconds);
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    bool Held() const { return held_; }
    // Held, or the refusal box saying that another user is at the document and `action` was
    // not done; false then.
    bool HeldOrRefuse(DocumentAction action) const;
    // Lets the lock go now, before a box the user may leave open; never raises. A link that
    // dropped since took its locks with it, and nothing is sent.
    void Release() noexcept;

private:
    TDbConnection* link_;
    std::string name_;
    std::uint64_t generation_ = 0;
    bool held_ = false;
};
