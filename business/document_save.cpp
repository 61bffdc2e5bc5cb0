// What the document windows' saves share: refusals, escaped texts, the one transaction, the
// lines' multi-row inserts and the checks made before the first statement.
#include "business/document_save.h"

#include <cmath>
#include <stdexcept>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/sql_processor.h"
#include "business/document_store.h"
#include "platform/data/field.h"
#include "platform/rtl/text.h"
#include "platform/ui/dialogs.h"

void RefuseDocument(const std::string& text) { MessageBox(text, kDocumentWarning, MB_OK); }

std::string StatementText::Quoted(const std::string& text) const { return "'" + link_->EscapeString(text) + "'"; }

// Without a connection the script runs bare so that it raises its own error; with one, each try of
// the retry loop opens a new transaction, and Commit is reached only when Execute returned without
// raising.
void ExecuteAsOneTransaction(TDbSQLProcessor& script) {
    if (!script.Connection()) {
        script.Execute();  // raises the processor's own error
        return;
    }
    RunRetryingConflicts(script.Connection(), [&script] {
        TDbTransaction transaction(script.Connection());
        script.Execute();
        transaction.Commit();
    });
}

// Example with maxBytes 100: a last statement of 60 bytes and a row of 39 give 60 + 39 + 2 = 101,
// so the row opens a new statement that starts with the head. The first row always opens one,
// however long it is.
void MultiRowInsert::Add(const std::string& row) {
    // +2: the comma before the row and the closing ";".
    const bool full = !statements_.empty() && statements_.back().size() + row.size() + 2 > maxBytes_;
    if (statements_.empty() || full)
        statements_.push_back(head_);
    else
        statements_.back() += ",";
    statements_.back() += row;
}

MultiRowInsert MultiRowInsert::Into(std::string table, std::size_t maxBytes) {
    // The head stays empty here; AddRow writes it from the first row's columns.
    MultiRowInsert insert({}, maxBytes);
    insert.table_ = std::move(table);
    return insert;
}

void MultiRowInsert::AddRow(const std::vector<velmo::db::ColumnLiteral>& row) {
    // The first row fixes the column list and the head, and every later row is checked against
    // that list.
    if (columns_.empty()) {
        for (const velmo::db::ColumnLiteral& value : row)
            columns_.push_back(value.column);
        head_ = velmo::db::InsertRowsHead(table_, columns_);
    } else if (!velmo::db::RowNamesColumns(row, columns_)) {
        throw std::invalid_argument("INSERT of " + table_ + ": a row names other columns than the first");
    }
    Add(velmo::db::InsertRowValues(row));
}

void MultiRowInsert::AppendTo(std::vector<std::string>& script) {
    // The statements are moved out and cleared, so a second call appends nothing; the ";" added
    // here is one of the 2 bytes Add keeps room for.
    for (std::string& statement : statements_)
        script.push_back(std::move(statement) + ";");
    statements_.clear();
}

std::size_t StatementBytesFor(TDbConnection* link) {
    constexpr std::size_t kRoom = 1024;
    const std::uint64_t most = link->MaxStatementBytes();
    // Example: a limit of 4194304 gives 4193280; a limit of 2048 or less gives 1024, so a small or
    // unset limit never yields a zero or wrapped size.
    return most > 2 * kRoom ? static_cast<std::size_t>(most - kRoom) : kRoom;
}

void CancelLineEdits(std::initializer_list<TDataSet*> lines) {
    for (TDataSet* table : lines)
        if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
}

void ReportFailedSave(const std::string& reason, bool linkLost, bool wholeOrNothing) {
    const char* told =
        wholeOrNothing
            ? (linkLost ? "Kayıt tamamlanamadı: sunucu bağlantısı kayıt sırasında koptu; hiçbir şey kaydedilmedi, "
                          "kayıtlı evrak olduğu gibi duruyor. Evrakı yeniden kaydedin !"
                        : "Kayıt tamamlanamadı: hiçbir şey kaydedilmedi, kayıtlı evrak olduğu gibi duruyor !")
            : (linkLost ? "Kayıt tamamlanamadı: sunucu bağlantısı kayıt sırasında koptu; kayıtlı evrak eksik kalmış "
                          "olabilir, evrakı yeniden kaydedin !"
                        : "Kayıt tamamlanamadı: kayıtlı evrak eksik kalmış olabilir, evrakı yeniden kaydedin !");
    RefuseDocument(reason + "\n" + told);
}

bool TextsFitTheirColumns(std::initializer_list<TextColumn> texts) {
    for (const TextColumn& t : texts) {
        // The width is counted in UTF-8 characters, not bytes; the check stops at the first text
        // that is too long.
        if (Utf8Length(t.text) > t.most) {
            RefuseDocument(t.refusal);
            return false;
        }
    }
    return true;
}

bool DocumentDateOf(const std::string& dateText, TDateTime& date) {
    if (TryStrToDate(dateText, date)) return true;
    RefuseDocument("Geçersiz Tarih !");
    return false;
}

bool LinesHoldFiniteNumbers(TDataSet& lines, std::initializer_list<TField*> fields, bool others) {
    // When `others` is false the loop never runs and the save is refused. The loop also stops at
    // the first non-finite value, and First() returns to the first line either way.
    bool finite = others;
    lines.First();
    for (; finite && !lines.Eof(); lines.Next())
        for (TField* f : fields)
            finite = finite && std::isfinite(f->AsFloat());
    lines.First();
    if (!finite) RefuseDocument("Sayısal bilgilerde geçersiz değer var; Kayıt yapılamaz !");
    return finite;
}
