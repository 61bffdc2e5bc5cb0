// The save and the delete of a document as the document windows do them: under the document's
// lock, after the question about another user's change, as one transaction that runs again when
// the server ends it for a deadlock or a lock wait, with honest messages when the link drops.
#pragma once

#include <functional>
#include <string>

#include "business/stored_document.h"

class TDbConnection;
class Exception;

// How often a transaction is run in all before its deadlock or lock wait is shown.
inline constexpr int kTransactionTries = 5;

// True for the server's end of a transaction that running it again may get through: a deadlock
// (1213, the server rolled it back) or a lock wait timeout (1205).
bool EndedByAnotherUsersLocks(const Exception& e);

// Runs `transaction`, which opens, does and commits one whole transaction on `link`, again after
// a short random pause when the server ends it for a deadlock or a lock wait, kTransactionTries
// times in all; the last try's failure, and any other, is passed on. Inside a transaction that
// is already open on the link, `transaction` joins it and runs once: only the whole outer one
// could run again.
void RunRetryingConflicts(TDbConnection* link, const std::function<void()>& transaction);

// The document a window saves or deletes: the lock's type and number, and its stored rows.
struct DocumentAtHand {
    TDbConnection* link;
    int lockFtp;
    std::string number;
    DocumentRows rows;
};

// The window's "Kaydet" once its own checks passed. Under the document's lock (a refusal box
// when another user holds it), asks before overwriting another user's change, then runs `write`
// (which builds and runs the document's statements; it may run more than once) and reads what it
// stored, in one transaction, under the busy cursor. On success `opened` becomes what was stored,
// `afterSaved` runs after the lock is let go, and "Kayıt işlemi tamamlandı !" is shown; true
// then. A failure says so and gives false: after the last deadlock or lock wait nothing was
// written; a failure before COMMIT left nothing when the document's tables keep transactions,
// else the stored document may be incomplete (ReportFailedSave); a link that drops during COMMIT
// is opened again and the stored document read under the lock tells whether the save went in
// (then it is taken as saved), nothing was written, or another user's save followed; when that
// cannot be read, `opened` also takes what the save wrote for the window's own (AlsoOwn). A link
// found dead at the lock or dropping before the stored document is read, before anything was
// written, is opened again once and the lock taken anew.
bool SaveDocumentUnderLock(const DocumentAtHand& document, StoredDocument& opened, const std::function<void()>& write,
                           const std::function<void()>& afterSaved);

// The window's delete once the user confirmed it: the same lock, question and retry around
// `erase`; on success `opened` knows nothing is stored, `afterDeleted` runs after the lock is let
// go and "Evrak Silme işlemi tamamlandı !" is shown; true then. After the last deadlock or lock
// wait a box says nothing was deleted; any other failure is raised, as the statement gave it.
bool DeleteDocumentUnderLock(const DocumentAtHand& document, StoredDocument& opened, const std::function<void()>& erase,
                             const std::function<void()>& afterDeleted);
