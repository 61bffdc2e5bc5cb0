// TDbSQLProcessor: runs a script of several statements, split at the delimiter outside
// quotes and comments, one after another on the connection.
#pragma once

#include <string>

#include "app/dbaccess/connection.h"
#include "app/dbaccess/sql_lines.h"
#include "platform/data/params.h"
#include "platform/rtl/component.h"

class TDbSQLProcessor : public TComponent {
public:
    explicit TDbSQLProcessor(TComponent* owner = nullptr);
    ~TDbSQLProcessor() override;

    TDbConnection* Connection() const { return connection_; }
    void SetConnection(TDbConnection* connection);
    TDbSqlLines Script;
    std::string Delimiter = ";";
    TParams Params{this};
    bool ParamCheck = true;

    // Runs every statement in order; the first failure raises ("SQL Error: ...") and stops
    // the script, the statements before it stay done (unless a TDbTransaction around the run
    // rolls them back). A statement naming a parameter
    // fails with "Input parameter count is less then expected".
    void Execute();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDbConnection* connection_ = nullptr;
};
