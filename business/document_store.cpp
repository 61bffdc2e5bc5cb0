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

// The lock of the document; a link found dead at it (the server restarted, the connection
// killed or idled away) is opened again once: nothing was written yet.
std::optional<DocumentLock> TakeLock(const DocumentAtHand& d) {
    try {
        return std::optional<DocumentLock>(std::in_place, d.link, d.lockFtp, d.number);
    } catch (const Exception&) {
        if (!d.link->LinkLost()) throw;
    }
    return std::optional<DocumentLock>(std::in_place, d.link, d.lockFtp, d.number);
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
    std::optional<DocumentLock> lock = TakeLock(d);
    if (!lock->HeldOrRefuse(DocumentAction::Save)) return false;
    const StoredDocument before = StoredDocument::Read(d.link, d.rows);
    if (!StoredDocumentUnchangedOrConfirmed(opened, before)) return false;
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
        lock->Release();
        if (EndedByAnotherUsersLocks(e)) {
            RefuseDocument(e.Message +
                           "\nKayıt yapılamadı: evrak, aynı anda çalışan başka kullanıcıların işlemleriyle birkaç kez "
                           "çakıştı. Hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi duruyor; biraz sonra yeniden "
                           "kaydedin !");
            return false;
        }
        if (!committing || !d.link->LinkLost()) {
            ReportIncompleteSave(e.Message);
            return false;
        }
        switch (OutcomeOfLostCommit(d, before, written)) {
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
                    e.Message +
                    "\nKayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp "
                    "bakıldı, evrak kaydedilmemiş ve kayıtlı evrak olduğu gibi duruyor. Evrakı yeniden kaydedin !");
                return false;
            case CommitOutcome::AnotherUsers:
                RefuseDocument(
                    e.Message +
                    "\nKayıt tamamlanamadı: sunucu bağlantısı kaydın son adımında koptu; yeniden bağlanıp "
                    "bakıldı, kayıtlı evrak bu arada başka bir yerde değiştirilmiş. Evrakı yeniden kaydederseniz "
                    "o değişikliğin üzerine yazılsın mı diye sorulacak !");
                return false;
            case CommitOutcome::Unknown:
                RefuseDocument(
                    e.Message +
                    "\nSunucu bağlantısı kaydın son adımında koptu ve yeniden kurulamadı: evrakın kaydedilip "
                    "kaydedilmediği anlaşılamadı. Bağlantı düzelince evrakı yeniden açıp kontrol edin !");
                return false;
        }
        return false;
    }
    opened = written;
    lock->Release();
    afterSaved();
    MessageBox("Kayıt işlemi tamamlandı !", "KAYIT", MB_OK);
    return true;
}

bool DeleteDocumentUnderLock(const DocumentAtHand& d, StoredDocument& opened, const std::function<void()>& erase,
                             const std::function<void()>& afterDeleted) {
    std::optional<DocumentLock> lock = TakeLock(d);
    if (!lock->HeldOrRefuse(DocumentAction::Delete)) return false;
    if (!StoredDocumentUnchangedOrConfirmed(d.link, opened, d.rows)) return false;
    try {
        RunRetryingConflicts(d.link, [&] {
            TDbTransaction transaction(d.link);
            erase();
            transaction.Commit();
        });
    } catch (const Exception& e) {
        if (!EndedByAnotherUsersLocks(e)) throw;
        lock->Release();
        RefuseDocument(e.Message +
                       "\nEvrak Silme yapılamadı: evrak, aynı anda çalışan başka kullanıcıların işlemleriyle birkaç "
                       "kez çakıştı. Hiçbir şey silinmedi; biraz sonra yeniden deneyin !");
        return false;
    }
    opened = StoredDocument::Nothing(d.rows);
    lock->Release();
    afterDeleted();
    MessageBox("Evrak Silme işlemi tamamlandı !", "KAYIT", MB_OK);
    return true;
}
