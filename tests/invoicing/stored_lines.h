// Document lines written straight into kvrtm, as the invoice save leaves them, for the tests
// of the windows that read them (reports, ledger transfer).
#pragma once

#include <string>
#include <vector>

#include "tests/app/server_link.h"

namespace invtest {

struct StoredLine {
    std::string fatNo;
    std::string date;  // "2014-03-05"
    int ftp = 5;
    std::string firma;
    double kdv = 18;
    std::string k = "0";
    double miktar = 1;
    double fiyat = 0;
    double isk = 0;
    std::string cins = "URUN1";
    std::string ekBilgi{};
    std::string y = "0";
    int tvkA = 0;
    int tvkB = 0;
    std::string dvz = "TL";
    std::string dvKur = "1";  // as SQL text: "NULL" stores no rate
};

// Numbers the lines of each document from 1 in the order given.
inline void StoreLines(ServerLink& link, const std::vector<StoredLine>& lines) {
    int sr = 0;
    std::string previous;
    for (const StoredLine& l : lines) {
        sr = l.fatNo + "/" + std::to_string(l.ftp) == previous ? sr + 1 : 1;
        previous = l.fatNo + "/" + std::to_string(l.ftp);
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, "%.2f,%.4f,%.6f,%.4f,%d,%d", l.kdv, l.miktar, l.fiyat, l.isk, l.tvkA,
                      l.tvkB);
        link.Exec(
            "INSERT INTO kvrtm(Cins,Tarih,Ftp,FatNo,Sr,Firma,K,Y,EkBilgi,Dvz,DvKur,Kdv,Miktar,Fiyat,isk,tvk_a,"
            "tvk_b) VALUES ('" +
            l.cins + "','" + l.date + "'," + std::to_string(l.ftp) + ",'" + l.fatNo + "'," + std::to_string(sr) + ",'" +
            l.firma + "','" + l.k + "','" + l.y + "','" + l.ekBilgi + "','" + l.dvz + "'," + l.dvKur + "," + numbers +
            ")");
    }
}

}  // namespace invtest
