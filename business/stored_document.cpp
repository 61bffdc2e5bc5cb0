// The fingerprint of a document's stored rows taken at the open, and its comparison at the save
// or the delete with what the server holds then.
#include "business/stored_document.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/db_errors.h"
#include "app/dbaccess/row_statements.h"
#include "business/document_save.h"
#include "platform/ui/dialogs.h"

namespace {

// The columns of `table` as the link learnt them: asked once per link, not once per document.
// A FLOAT's own text keeps six digits, so two stored values would read alike: floating columns
// are read widened to DOUBLE, whose text the server writes exactly.
std::string ColumnList(TDbConnection* link, const std::string& table, std::vector<std::string>& columns) {
    const velmo::db::TableInfo& info = link->TableMetadata(link->Database + "." + table);
    std::string list;
    columns = info.columns;
    for (size_t i = 0; i < info.columns.size(); ++i) {
        const std::string column = velmo::db::SqlIdentifier(info.columns[i]);
        const std::string& type = info.dataTypes[i];
        const bool floating = type == "float" || type == "double";
        list += (i ? "," : "") + (floating ? "CAST(" + column + " AS DOUBLE)" : column);
    }
    return list;
}

// Every row of `table` that `where` selects, every column.
StoredDocument::Rows ReadRows(TDbConnection* link, const std::string& table, const std::string& where) {
    StoredDocument::Rows read;
    std::string list = ColumnList(link, table, read.columns);
    velmo::db::DbResultPtr result;
    try {
        result = link->OpenResult("SELECT " + list + " FROM " + table + " WHERE " + where);
    } catch (const EDbSqlError& e) {
        // A column dropped since the link learnt the table (another link changed it): learnt
        // again, once.
        if (e.ErrorCode != ER_BAD_FIELD_ERROR) throw;
        link->ForgetTableMetadata();
        list = ColumnList(link, table, read.columns);
        result = link->OpenResult("SELECT " + list + " FROM " + table + " WHERE " + where);
    }
    const unsigned count = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        std::vector<std::optional<std::string>> cells(count);
        for (unsigned i = 0; i < count; ++i)
            if (row[i]) cells[i].emplace(row[i], lengths[i]);
        read.rows.push_back(std::move(cells));
    }
    return read;
}

// The rows of `rows` over `columns` alone, each as one text (every cell with its length, so
// that no cell's bytes can pass for a neighbour's), in their sorted order.
std::vector<std::string> RowsOver(const StoredDocument::Rows& rows, const std::vector<std::string>& columns) {
    std::vector<size_t> at;
    for (const std::string& column : columns)
        at.push_back(
            static_cast<size_t>(std::find(rows.columns.begin(), rows.columns.end(), column) - rows.columns.begin()));
    std::vector<std::string> texts;
    for (const auto& row : rows.rows) {
        std::string text;
        for (const size_t i : at) {
            const std::optional<std::string>& cell = i < row.size() ? row[i] : std::nullopt;
            text += cell ? "|" + std::to_string(cell->size()) + ":" + *cell : std::string("|N");
        }
        texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The same rows over the columns both reads have.
bool SameRows(const StoredDocument::Rows& a, const StoredDocument::Rows& b) {
    if (a.rows.size() != b.rows.size()) return false;
    std::vector<std::string> common;
    for (const std::string& column : a.columns)
        if (std::find(b.columns.begin(), b.columns.end(), column) != b.columns.end()) common.push_back(column);
    return RowsOver(a, common) == RowsOver(b, common);
}

std::string TypeList(const std::vector<int>& types) {
    std::string list;
    for (const int t : types)
        list += (list.empty() ? "" : ",") + std::to_string(t);
    return list;
}

}  // namespace

StoredDocument StoredDocument::Read(TDbConnection* link, const DocumentRows& which) {
    const std::string number = StatementText(link).Quoted(which.number);
    StoredDocument stored = Nothing(which);
    stored.header_ = ReadRows(link, "kvrtn", "Fatura=" + number + " AND Ftp=" + std::to_string(which.ftp));
    if (!which.lineTypes.empty())
        stored.lines_ = ReadRows(link, "kvrtm", "FatNo=" + number + " AND Ftp IN (" + TypeList(which.lineTypes) + ")");
    return stored;
}

StoredDocument StoredDocument::Nothing(const DocumentRows& which) {
    StoredDocument stored;
    stored.known_ = true;
    stored.ftp_ = which.ftp;
    stored.lineTypes_ = which.lineTypes;
    stored.number_ = which.number;
    return stored;
}

bool StoredDocument::SameAs(const StoredDocument& now) const {
    if (alsoOwn_ && alsoOwn_->SameAs(now)) return true;
    const bool sameDocument = known_ && now.known_ && ftp_ == now.ftp_ && lineTypes_ == now.lineTypes_ &&
                              number_ == now.number_;
    if (!sameDocument) return now.header_.rows.empty() && now.lines_.rows.empty();
    return SameRows(header_, now.header_) && SameRows(lines_, now.lines_);
}

void StoredDocument::AlsoOwn(const StoredDocument& written) {
    StoredDocument own = written;
    own.alsoOwn_.reset();
    alsoOwn_ = std::make_shared<const StoredDocument>(std::move(own));
}

bool StoredDocumentUnchangedOrConfirmed(TDbConnection* link, const StoredDocument& opened, const DocumentRows& which) {
    return StoredDocumentUnchangedOrConfirmed(opened, StoredDocument::Read(link, which));
}

bool StoredDocumentUnchangedOrConfirmed(const StoredDocument& opened, const StoredDocument& now) {
    if (opened.SameAs(now)) return true;
    return MessageBox("Bu evrak siz açtıktan sonra başka bir yerde değiştirildi. Yine de kaydedilsin mi ?",
                      kDocumentWarning, MB_YESNO) == IDYES;
}
