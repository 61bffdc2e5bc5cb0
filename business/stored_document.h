// What a document window knew of its document's stored rows when it opened it, so that a save or
// a delete can tell whether another user changed, wrote or deleted the document since, instead
// of overwriting that user's work in silence.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDbConnection;

// Which stored rows make one document: its header in kvrtn of type `ftp` and its lines in kvrtm
// of `lineTypes`, all under `number` as the server compares numbers (as the saves' deletes do).
struct DocumentRows {
    int ftp = 0;
    std::vector<int> lineTypes;
    std::string number;
};

// The stored rows of one document, every column as the server keeps it (floating columns
// widened to double, whose text the server writes exactly). Rows the server returns in another
// order are the same document, and so are rows read before and after a column was added to or
// dropped from the table (a firm database brought up to date meanwhile): the columns both
// reads have are compared. A default one knows of no document.
class StoredDocument {
public:
    StoredDocument() = default;

    // Reads the rows of `which` on `link` (under the document's lock, so that they are of one
    // save). Raises the layer's error when a statement fails.
    static StoredDocument Read(TDbConnection* link, const DocumentRows& which);
    // What a window knows after it deleted `which` itself: nothing stored.
    static StoredDocument Nothing(const DocumentRows& which);

    // True when `which` is the document these rows were read for and nothing of it was stored.
    bool NothingStored() const { return known_ && header_.rows.empty() && lines_.rows.empty(); }
    // Same document, same rows, byte for byte. A StoredDocument of another document (or of
    // none) is the same as `now` only when nothing is stored now: the window then opened
    // nothing that a save could overwrite. After AlsoOwn, rows the same as those are too.
    bool SameAs(const StoredDocument& now) const;
    // The window also wrote `written` itself, and cannot tell whether it went in (the link
    // dropped at the save's COMMIT and could not be opened again): found stored at the next
    // save, it is the window's own work and not another user's change.
    void AlsoOwn(const StoredDocument& written);

    // The rows of one table: the columns' names and each row's cells, NULL apart from empty.
    struct Rows {
        std::vector<std::string> columns;
        std::vector<std::vector<std::optional<std::string>>> rows;
    };

private:
    bool known_ = false;
    int ftp_ = 0;
    std::vector<int> lineTypes_;
    std::string number_;
    Rows header_;
    Rows lines_;
    std::shared_ptr<const StoredDocument> alsoOwn_;
};

// Under the lock of a save or a delete of `which`: true when the stored document is still the
// one `opened` holds, or when the user, told that another user changed it, answers Evet; false
// (nothing is to be written) on Hayır. The question is asked under the lock, so that what the
// user answers about is what the save or delete then replaces; another user's save waits on it
// as on a save. Raises the layer's error when a read fails.
bool StoredDocumentUnchangedOrConfirmed(TDbConnection* link, const StoredDocument& opened, const DocumentRows& which);
// The same with the stored document `now` already read under the lock.
bool StoredDocumentUnchangedOrConfirmed(const StoredDocument& opened, const StoredDocument& now);
