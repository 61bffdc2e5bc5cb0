// The document's named lock on the server, taken before a save, a delete or an open: named by
// the document type and a hash of the firm's database and the number as the server compares it.
#include "business/document_lock.h"

#include <string>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/datasets.h"
#include "business/document_save.h"
#include "platform/data/field.h"

namespace {

// GET_LOCK's timeout as whole milliseconds over 1000, free of the locale's decimal sign.
std::string SecondsText(double seconds) {
    const long long ms = seconds > 0 ? static_cast<long long>(seconds * 1000 + 0.5) : 0;
    return std::to_string(ms) + "/1000";
}

}  // namespace

std::string DocumentLockNameSql(TDbConnection* link, int ftp, const std::string& number) {
    // The server compares stored numbers by the column's collation and pads with blanks: the
    // weights of the number without its trailing blanks are what two equal numbers share.
    // Hashed with the database, so that no number makes the name longer than the server takes.
    const std::string quoted = StatementText(link).Quoted(number);
    return "CONCAT('velmo.doc.', " + std::to_string(ftp) +
           ", '.', MD5(CONCAT(IFNULL(DATABASE(), ''), 0x00, WEIGHT_STRING(TRIM(TRAILING ' ' FROM CONVERT(" + quoted +
           " USING latin5)) COLLATE latin5_turkish_ci))))";
}

DocumentLock::DocumentLock(TDbConnection* link, int ftp, const std::string& number, double waitSeconds)
    : link_(link), name_(DocumentLockNameSql(link, ftp, number)) {
    TDbReadOnlyQuery ask(nullptr);
    ask.SetConnection(link_);
    ask.SetParamCheck(false);
    ask.SQL.SetText("SELECT GET_LOCK(" + name_ + ", " + SecondsText(waitSeconds) + ") AS Taken");
    ask.Open();
    // 1 taken; 0 another link held it all the while; NULL the server failed to take it.
    TField* taken = ask.FieldByName("Taken");
    held_ = !taken->IsNull() && taken->AsInteger() == 1;
    generation_ = link_->LinkGeneration();
    if (held_) link_->CountSessionLock(+1);
    ask.Close();
}

DocumentLock::~DocumentLock() { Release(); }

void DocumentLock::Release() noexcept {
    if (!held_) return;
    held_ = false;
    if (!link_->Connected() || link_->LinkGeneration() != generation_) return;
    link_->CountSessionLock(-1);
    try {
        link_->ExecuteStatement("DO RELEASE_LOCK(" + name_ + ")");
    } catch (...) {
        // The lock goes with the link: a release that fails leaves nothing behind the next
        // statement does not clear.
    }
}

bool DocumentLock::HeldOrRefuse(DocumentAction action) const {
    if (held_) return true;
    switch (action) {
        case DocumentAction::Save:
            RefuseDocument(
                "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Kayıt yapılamadı, biraz sonra "
                "yeniden deneyin !");
            break;
        case DocumentAction::Delete:
            RefuseDocument(
                "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak Silme yapılamadı, biraz "
                "sonra yeniden deneyin !");
            break;
        case DocumentAction::Open:
            RefuseDocument(
                "Bu evrak başka bir yerde kaydediliyor veya siliniyor; Evrak açılamadı, biraz sonra "
                "yeniden deneyin !");
            break;
    }
    return false;
}
