// The save and the delete under the document's lock as one transaction, run again after a
// deadlock or a lock wait, and the check of the stored document when the link drops at COMMIT.
#include "business/document_store.h"

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "app/dbaccess/connection.h"
#include "business/document_lock.h"
#include "business/document_save.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

namespace {

constexpr unsigned kDeadlock = 1213;
constexpr unsigned kLockWaitTimeout = 1205;

// A pause of a few tens of milliseconds, longer after each try and never the same for two
// users, so that two transactions that met do not meet again at once.
void PauseBeforeTry(int triesDone) {
    thread_local std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> ms(10, 40 * triesDone);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(random)));
}

// The busy cursor while a save or delete waits on the server (another user's locks hold it up
// for as long as kTransactionTries tries of kLockWaitSeconds each), set back before any box.
class BusyCursor {
public:
    BusyCursor() { Begin(); }
    ~BusyCursor() { End(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void Begin() {
        if (on_ || !Screen) return;
        on_ = true;
        previous_ = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
    void End() {
        if (!on_) return;
        on_ = false;
        Screen->SetCursor(previous_);
    }

private:
    bool on_ = false;
    TCursor previous_ = crDefault;
};

// The document's lock and what a save or delete reads under it before it writes: the stored
// document, and whether the document's tables keep transactions.
struct UnderLock {
    std::optional<DocumentLock> lock;
    StoredDocument now;
    bool wholeOrNothing = false;
};

// Takes the lock and reads. A link found dead at it (the server restarted, the connection
// killed or idled away) or dropping on the way (between the lock and the read) is opened again
// once and all of it done anew: nothing was written yet, and the lock died with the link.
void LockAndRead(const DocumentAtHand& d, UnderLock& u) {
    for (int tries = 1;; ++tries) {
        try {
            u.lock.reset();
            u.lock.emplace(d.link, d.lockFtp, d.number);
            if (!u.lock->Held()) return;
            u.now = StoredDocument::Read(d.link, d.rows);
            u.wholeOrNothing = d.link->KeepsTransactions("kvrtn") && d.link->KeepsTransactions("kvrtm");
            return;
        } catch (const Exception&) {
            if (tries > 1 || !d.link->LinkLost()) throw;
        }
    }
}

// After a COMMIT whose link dropped: the link opened again and the stored document read under
// the lock, compared with what the save wrote and what was stored before it.
enum class CommitOutcome { Stored, NothingWritten, AnotherUsers, Unknown };

CommitOutcome OutcomeOfLostCommit(const DocumentAtHand& d, const StoredDocument& before,
                                  const StoredDocument& written) {
    try {
        const DocumentLock lock(d.link, d.lockFtp, d.number);
        if (!lock.Held()) return CommitOutcome::Unknown;
        const StoredDocument now = StoredDocument::Read(d.link, d.rows);
        if (written.SameAs(now)) return CommitOutcome::Stored;
        if (before.SameAs(now)) return CommitOutcome::NothingWritten;
        return CommitOutcome::AnotherUsers;
    } catch (const std::exception&) {
        return CommitOutcome::Unknown;
    }
}

}  // namespace

bool EndedByAnotherUsersLocks(const Exception& e) {
    const auto* sql = dynamic_cast<const EDbSqlError*>(&e);
    return sql && (sql->ErrorCode == kDeadlock || sql->ErrorCode == kLockWaitTimeout);
}

void RunRetryingConflicts(TDbConnection* link, const std::function<void()>& transaction) {
    if (!link || link->InTransaction()) {
        transaction();
        return;
    }
    for (int tries = 1;; ++tries) {
        try {
            transaction();
            return;
        } catch (const Exception& e) {
            if (tries >= kTransactionTries || !EndedByAnotherUsersLocks(e)) throw;
        }
        PauseBeforeTry(tries);
    }
}

bool SaveDocumentUnderLock(const DocumentAtHand& d, StoredDocument& opened, const std::function<void()>& write,
                           const std::function<void()>& afterSaved) {
    BusyCursor busy;
    UnderLock u;
    LockAndRead(d, u);
    busy.End();
    if (!u.lock->HeldOrRefuse(DocumentAction::Save)) return false;
    const StoredDocument& before = u.now;
    if (!StoredDocumentUnchangedOrConfirmed(opened, before)) return false;
    busy.Begin();
    StoredDocument written;
    bool committing = false;
    try {
        RunRetryingConflicts(d.link, [&] {
            committing = false;
            TDbTransaction transaction(d.link);
            write();
            // Read inside the transaction, under the lock: exactly what the commit stores.
            written = StoredDocument::Read(d.link, d.rows);
            committing = true;
            transaction.Commit();
        });
    } catch (const Exception& e) {
        u.lock->Release();
        const std::string reason = ReasonOf(e);
        if (EndedByAnotherUsersLocks(e)) {
            busy.End();
            RefuseDocument(reason +
                           "\nKayıt yapılamadı: evrak, aynı anda çalışan başka kullanıcıların işlemleriyle birkaç kez "
                           "çakıştı. Hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi duruyor; biraz sonra yeniden "
                           "kaydedin !");
            return false;
        }
        if (!committing || !d.link->LinkLost()) {
            busy.End();
            ReportFailedSave(reason, d.link->LinkLost(), u.wholeOrNothing);
            return false;
        }
        const CommitOutcome outcome = OutcomeOfLostCommit(d, before, written);
        busy.End();
        switch (outcome) {
            case CommitOutcome::Stored:
                opened = written;
                afterSaved();
                MessageBox(
                    "Sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp bakıldı: evrak eksiksiz "
                    "kaydedilmiş.\nKayıt işlemi tamamlandı !",
                    "KAYIT", MB_OK);
                return true;
            case CommitOutcome::NothingWritten:
                RefuseDocument(
                    reason +
                    "\nKayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp "
                    "bakıldı, evrak kaydedilmemiş ve kayıtlı evrak olduğu gibi duruyor. Evrakı yeniden kaydedin !");
                return false;
            case CommitOutcome::AnotherUsers:
                RefuseDocument(
                    reason +
                    "\nKayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp "
                    "bakıldı, kayıtlı evrak bu arada başka bir yerde değiştirilmiş. Evrakı yeniden kaydederseniz "
                    "o değişikliğin üzerine yazılsın mı diye sorulacak !");
                return false;
            case CommitOutcome::Unknown:
                // What the window wrote may be what is stored now: found so at the next save, it is
                // taken for the window's own, not for another user's change.
                opened.AlsoOwn(written);
                RefuseDocument(
                    reason +
                    "\nSunucu bağlantısı kaydın son adımında koptu ve yeniden kurulamadı: evrakın kaydedilip "
                    "kaydedilmediği anlaşılamadı. Bağlantı düzelince evrakı yeniden açıp kontrol edin !");
                return false;
        }
        return false;
    }
    opened = written;
    u.lock->Release();
    busy.End();
    afterSaved();
    MessageBox("Kayıt işlemi tamamlandı !", "KAYIT", MB_OK);
    return true;
}

bool DeleteDocumentUnderLock(const DocumentAtHand& d, StoredDocument& opened, const std::function<void()>& erase,
                             const std::function<void()>& afterDeleted) {
    BusyCursor busy;
    UnderLock u;
    LockAndRead(d, u);
    busy.End();
    if (!u.lock->HeldOrRefuse(DocumentAction::Delete)) return false;
    if (!StoredDocumentUnchangedOrConfirmed(opened, u.now)) return false;
    busy.Begin();
    try {
        RunRetryingConflicts(d.link, [&] {
            TDbTransaction transaction(d.link);
            erase();
            transaction.Commit();
        });
    } catch (const Exception& e) {
        busy.End();
        if (!EndedByAnotherUsersLocks(e)) throw;
        u.lock->Release();
        RefuseDocument(ReasonOf(e) +
                       "\nEvrak Silme yapılamadı: evrak, aynı anda çalışan başka kullanıcıların işlemleriyle birkaç "
                       "kez çakıştı. Hiçbir şey silinmedi; biraz sonra yeniden deneyin !");
        return false;
    }
    opened = StoredDocument::Nothing(d.rows);
    u.lock->Release();
    busy.End();
    afterDeleted();
    MessageBox("Evrak Silme işlemi tamamlandı !", "KAYIT", MB_OK);
    return true;
}
