#include "tests/business/second_user.h"

#include "business/document_lock.h"
#include "business/document_save.h"

namespace locktest {

std::unique_ptr<TDbConnection> OpenLink(const ServerAddress& server, const std::string& database)
{
    auto link = std::make_unique<TDbConnection>();
    link->HostName = server.host;
    link->Port = server.port;
    link->User = server.user;
    link->Password = server.password;
    link->Database = database;
    link->Properties = {"codepage=latin5"};
    link->SetConnected(true);
    return link;
}

namespace {

// The line types of a document: a production document keeps consumption (7) and output (1)
// lines under its header of type 17.
std::pair<int, int> LineTypes(int ftp)
{
    return ftp == 17 ? std::pair{7, 1} : std::pair{ftp, ftp};
}

std::string LineDeletes(const std::string& number, int ftp)
{
    const auto [first, second] = LineTypes(ftp);
    return "delete from kvrtm where Fatno=" + number + " and Ftp in (" + std::to_string(first) + "," +
           std::to_string(second) + ")";
}

}  // namespace

bool SaveUnderLock(TDbConnection& link, int ftp, const std::string& number, const std::string& mark,
                   const std::function<void()>& afterHeader, double waitSeconds)
{
    const DocumentLock lock(&link, ftp, number, waitSeconds);
    if (!lock.Held())
        return false;
    const StatementText sql(&link);
    const std::string n = sql.Quoted(number);
    const std::string f = std::to_string(ftp);
    link.ExecuteStatement("delete from kvrtn where Fatura=" + n + " and Ftp=" + f);
    link.ExecuteStatement("insert into kvrtn(Fatura,Ftp,Tarih,Firma) VALUES(" + n + "," + f +
                          ",'2014-03-05 00:00:00'," + sql.Quoted(mark) + ")");
    link.ExecuteStatement(LineDeletes(n, ftp));
    if (afterHeader)
        afterHeader();
    const auto [first, second] = LineTypes(ftp);
    const int types[] = {first, second};
    for (int sr = 1; sr <= 2; ++sr)
        link.ExecuteStatement("insert into kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Kdv,Dvz,Miktar,Fiyat,Firma,isk) VALUES(" +
                              sql.Quoted(mark + "-" + std::to_string(sr)) + ",'2014-03-05 00:00:00'," +
                              std::to_string(types[sr - 1]) + "," + n + "," + std::to_string(sr) + ",0,'TL',1,1," +
                              sql.Quoted(mark) + ",0)");
    return true;
}

bool DeleteUnderLock(TDbConnection& link, int ftp, const std::string& number, double waitSeconds)
{
    const DocumentLock lock(&link, ftp, number, waitSeconds);
    if (!lock.Held())
        return false;
    const std::string n = StatementText(&link).Quoted(number);
    link.ExecuteStatement(LineDeletes(n, ftp));
    link.ExecuteStatement("delete from kvrtn where Fatura=" + n + " and Ftp=" + std::to_string(ftp));
    return true;
}

}  // namespace locktest
