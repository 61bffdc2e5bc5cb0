// Script processor over the script splitter and the connection.
#include "app/dbaccess/sql_processor.h"

#include "app/dbaccess/parameter_scanner.h"
#include "app/dbaccess/script_splitter.h"

TDbSQLProcessor::TDbSQLProcessor(TComponent* owner) : TComponent(owner) {}

// Undoes the FreeNotification registration that SetConnection made for the connection still held
// at destruction.
TDbSQLProcessor::~TDbSQLProcessor() {
    if (connection_) connection_->RemoveFreeNotification(this);
}

void TDbSQLProcessor::SetConnection(TDbConnection* connection) {
    // Returns early for the same connection, so it is never registered twice.
    if (connection == connection_) return;
    if (connection_) connection_->RemoveFreeNotification(this);
    connection_ = connection;
    if (connection_) connection_->FreeNotification(this);
}

void TDbSQLProcessor::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Clearing the pointer when the connection is removed makes a later Execute raise the
    // not-assigned error instead of calling into it.
    if (operation == opRemove && component == connection_) connection_ = nullptr;
}

void TDbSQLProcessor::Execute() {
    if (!connection_) throw EDatabaseError("Database connection component is not assigned");
    connection_->EnsureConnected();
    // Statements run in split order; an exception from ExecuteStatement leaves the loop, so later
    // statements never run.
    for (const std::string& statement : velmo::db::SplitSqlScript(Script.Text(), Delimiter)) {
        std::string text = statement;
        if (ParamCheck) {
            const auto scanned = velmo::db::ScanParameters(statement);
            // Any parameter name found raises before this statement is sent; Params is not read
            // here.
            if (!scanned.names.empty()) throw EDatabaseError("Input parameter count is less then expected");
            // With no names, the statement goes as the scanner's first fragment; with ParamCheck
            // off it goes as split.
            text = scanned.fragments.front();
        }
        connection_->ExecuteStatement(text);
    }
}
