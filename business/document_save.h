// What the document windows' saves share: the warning box of a refusal, the statement texts
// with every text escaped by the link that runs them, the report of a save that stopped half
// way, and the bulk edit of a line table (its totals held back, its grid quiet).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/dbaccess/row_statements.h"
#include "platform/data/dataset.h"
#include "platform/rtl/datetime.h"

class TDbConnection;
class TDbSQLProcessor;

// The caption of the document windows' refusals.
inline constexpr const char* kDocumentWarning = "D i k k a t  !";

// A refusal: one box captioned kDocumentWarning.
void RefuseDocument(const std::string& text);

// The statements of a document, every text escaped by the link that runs them (quotes and
// backslashes alike), so a note or a product code is stored as typed.
class StatementText {
public:
    explicit StatementText(TDbConnection* link) : link_(link) {}
    std::string Quoted(const std::string& text) const;

private:
    TDbConnection* link_;
};

// Runs the script of a save or delete as one transaction on its connection: on tables that keep
// transactions the document is stored whole or stays as it was; a failure (a dropped link
// included) rolls back and raises the script's error. A transaction the server ends for a
// deadlock or a lock wait runs again (RunRetryingConflicts); inside one already open on the
// link the script joins it.
void ExecuteAsOneTransaction(TDbSQLProcessor& script);

// The lines of a save as few INSERT statements as the server takes: `head` ("insert into
// kvrtm(...) VALUES") followed by the rows' "(...)" texts, a new statement whenever the next row
// would make one longer than `maxBytes` (a row longer than that alone still gets a statement of
// its own). Each statement ends with ";".
class MultiRowInsert {
public:
    MultiRowInsert(std::string head, std::size_t maxBytes) : head_(std::move(head)), maxBytes_(maxBytes) {}
    // The rows of an INSERT into `table` given by AddRow: the head names the first row's
    // columns, and the layer writes each row's values.
    static MultiRowInsert Into(std::string table, std::size_t maxBytes);
    void Add(const std::string& row);
    // A row as column/literal pairs. Every row names the first one's columns in their order,
    // else std::invalid_argument: the values would land under another column's name.
    void AddRow(const std::vector<velmo::db::ColumnLiteral>& row);
    // The statements, appended to `script`.
    void AppendTo(std::vector<std::string>& script);

private:
    std::string head_;
    std::size_t maxBytes_;
    std::vector<std::string> statements_;
    std::string table_;
    std::vector<std::string> columns_;
};

// The longest statement a save sends on `link`: the server's limit less room for the packet's
// own bytes.
std::size_t StatementBytesFor(TDbConnection* link);

// A save's transaction failed before its COMMIT went in, for `reason` (the server's or the
// client's words), `linkLost` when the link dropped. When every table of the document keeps
// transactions (`wholeOrNothing`) nothing of the save is stored and the stored document is as it
// was; on a table that keeps none (MyISAM) it may lack what the deletes removed. Says which; no
// success box follows.
void ReportFailedSave(const std::string& reason, bool linkLost, bool wholeOrNothing);

// Runs f with `flag` at 1 and `lines`' controls disabled; restores both on every path, also
// when f raises.
template <class F>
void RunInBulk(int& flag, TDataSet* lines, F&& f) {
    struct Restore {
        int& flag;
        int saved;
        ~Restore() { flag = saved; }
    } restore{flag, flag};
    flag = 1;
    ScopedDisableControls quiet(lines);
    f();
}

// Runs `open`; when any part of it fails, runs `forget`, which must not touch the database, and
// passes the failure on: a window whose open failed half way shows nothing that a save could
// write under the number, as after a refused open.
template <class Open, class Forget>
void OpenOrForget(Open&& open, Forget&& forget) {
    try {
        open();
    } catch (...) {
        forget();
        throw;
    }
}

// Cancels the edit or insert in progress on each of `lines`, so that emptying them loses it.
void CancelLineEdits(std::initializer_list<TDataSet*> lines);

// A text of a document and the width of the column that stores it.
struct TextColumn {
    std::string text;
    int most;             // characters
    std::string refusal;  // shown when the text is longer
};

// The checks a save makes before its first statement, so that nothing the server would refuse
// or misread reaches a script that has already deleted the stored document. Each shows its
// refusal and gives false when it fails.
bool TextsFitTheirColumns(std::initializer_list<TextColumn> texts);
bool DocumentDateOf(const std::string& dateText, TDateTime& date);
// Every value of `fields` on every line of `lines` is finite (and `others` is true); the table
// is left on its first line.
bool LinesHoldFiniteNumbers(TDataSet& lines, std::initializer_list<TField*> fields, bool others = true);
