// The concrete dataset kinds: read-only query, updatable query and table dataset.
#include "app/dbaccess/datasets.h"

// SQL and Params are bound to the dataset's own statement text and parameter list.
TDbReadOnlyQuery::TDbReadOnlyQuery(TComponent* owner) : TDbAbstractRODataset(owner), SQL(sqlText_), Params(params_) {}

// Setting the same value again does nothing. Only a real change reaches StatementChanged.
void TDbReadOnlyQuery::SetParamCheck(bool value) {
    if (value == paramCheck_) return;
    paramCheck_ = value;
    StatementChanged();
}

void TDbReadOnlyQuery::ExecSQL() { ExecuteNoRows(); }

TDbQuery::TDbQuery(TComponent* owner) : TDbAbstractDataset(owner), SQL(sqlText_), Params(params_) {}

void TDbQuery::SetParamCheck(bool value) {
    if (value == paramCheck_) return;
    paramCheck_ = value;
    StatementChanged();
}

void TDbQuery::ExecSQL() { ExecuteNoRows(); }

TDbTable::TDbTable(TComponent* owner) : TDbAbstractDataset(owner) {}

// The cursor is closed before the name changes. An empty name clears the statement text, and any
// other name is put into the query exactly as it was given.
void TDbTable::SetTableName(const std::string& name) {
    if (name == tableName_) return;
    Close();
    tableName_ = name;
    sqlText_.SetText(name.empty() ? std::string() : "SELECT * FROM " + name);
}
