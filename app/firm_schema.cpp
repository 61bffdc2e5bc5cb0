// The create statements, default rows and upgrades of a firm-period database, kept as
// plain data so that the new-database window, the login and the tests share one text.
#include "app/firm_schema.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace {

// One column of a create statement, written as its name, type and null rule joined by single
// blanks, e.g. "KDV decimal(12,4) NULL".
struct ColumnDefinition {
    const char* name;
    const char* type;
    const char* nullRule;
};

// One table's create text. blankBeforeParen picks "CREATE TABLE kvrtu (" over "CREATE TABLE
// kvrta(". keyLines follow the columns word for word, so every key line but the last carries its
// own trailing comma, as "PRIMARY KEY (ADI)," before "KEY (KARTON)" in kvrtf.
struct TableDefinition {
    const char* name;
    bool blankBeforeParen;
    std::vector<ColumnDefinition> columns;
    std::vector<const char*> keyLines;
};

// Null rules shared by the column lists below; ND0 also gives the column a default of '0'.
constexpr const char* N = "NULL";
constexpr const char* NN = "NOT NULL";
constexpr const char* ND0 = "NULL DEFAULT '0'";

// Built once, on the first call, into a function-local static. The order of the entries is the
// order FirmTableNames gives and FirmTableUpgrades walks. kvrtz keeps its place with empty lists,
// since FirmTableCreateLines and FirmColumnType answer for it before they look here.
const std::vector<TableDefinition>& Tables() {
    // kvrtz has its own line shape and is built by LayoutTableLines below.
    static const std::vector<TableDefinition> tables = {
        {"kvrta",
         false,
         {{"FIRMAADI", "char(40)", N}, {"ADRES1", "char(40)", N},   {"ADRES2", "char(40)", N},
          {"SEHIR", "char(20)", N},    {"POSTA", "char(6)", N},     {"ULKE", "char(14)", N},
          {"VERGIDA", "char(20)", N},  {"VERGINO", "char(16)", N},  {"SIGORTAD", "char(20)", N},
          {"SIGORTAN", "char(16)", N}, {"MUHASEBE", "char(40)", N}, {"KURLAR", "char(40)", N},
          {"ADRES", "char(40)", N},    {"TELEFON1", "char(16)", N}, {"TELEFON2", "char(16)", N},
          {"FAX", "char(16)", N},      {"EMAIL", "char(40)", N},    {"Tarih", "datetime", N},
          {"KSTUT", "int", N},         {"KSMK", "int", N},          {"FATKOD", "char(6)", N},
          {"FATDON", "char(6)", N},    {"KAPAT", "int", N},         {"stokdvz", "char(4)", N}},
         {}},
        {"kvrte",
         false,
         {{"Tarih", "datetime", NN},
          {"Doviz", "char(3)", NN},
          {"MerkezAl", "decimal(12,4)", N},
          {"MerkezSat", "decimal(12,4)", N},
          {"SerbestAl", "decimal(12,4)", N},
          {"SerbestSat", "decimal(12,4)", N},
          {"BankaAl", "decimal(12,4)", N},
          {"BankaSat", "decimal(12,4)", N}},
         {"PRIMARY KEY (Tarih,Doviz)"}},
        {"kvrtf",
         false,
         {{"ADI", "char(61)", NN},     {"KARTON", "char(12)", N},   {"ADRES1", "char(61)", N},
          {"ADRES2", "char(61)", N},   {"SEHIR", "char(20)", N},    {"POSTAKOD", "char(6)", N},
          {"ULKE", "char(20)", N},     {"VERGDA", "char(20)", N},   {"VERGINO", "char(12)", N},
          {"REF", "char(2)", N},       {"YETKILI", "char(30)", N},  {"TELEFON", "char(25)", N},
          {"FAX", "char(14)", N},      {"EMAIL", "char(30)", N},    {"NOT_A", "char(35)", N},
          {"GRUP1", "char(4)", N},     {"GRUP2", "char(4)", N},     {"GRUP3", "char(4)", N},
          {"EKADRES1", "char(40)", N}, {"EKADRES2", "char(40)", N}, {"EKADRES3", "char(40)", N},
          {"EKADRES4", "char(40)", N}},
         {"PRIMARY KEY (ADI),", "KEY (KARTON)"}},
        {"kvrtl",
         false,
         {{"Kodu", "char(25)", NN},
          {"Adi", "char(50)", N},
          {"Simge", "char(3)", N},
          {"HesTipi", "int", N},
          {"KDV", "decimal(12,4)", N},
          {"Fiyat", "decimal(18,4)", N},
          {"Lira", "char(4)", N},
          {"Ltipi", "int", N},
          {"Rsm", "char(8)", N},
          {"Firma", "char(12)", N},
          {"Detay1", "char(50)", N},
          {"Detay2", "char(50)", N},
          {"Detay3", "char(29)", N}},
         {"PRIMARY KEY (Kodu)"}},
        {"kvrtm",
         false,
         {{"Cins", "char(25)", NN},
          {"Tarih", "datetime", NN},
          {"Ftp", "int", NN},
          {"FatNo", "char(14)", NN},
          {"Sr", "int", NN},
          {"Kdv", "decimal(4,2)", N},
          {"Dvz", "char(3)", N},
          {"Miktar", "decimal(18,4)", N},
          {"Fiyat", "decimal(14,6)", N},
          {"Firma", "char(12)", N},
          {"isk", "decimal(10,4)", N},
          {"Blg", "char(10)", N},
          {"Rf", "decimal(18, 0)", N},
          {"Irsaliye", "char(10)", N},
          {"EkBilgi", "char(40)", N},
          {"Y", "char(1)", N},
          {"K", "char(1)", N},
          {"DvKur", "decimal(12,4)", N},
          {"tvk_a", "smallint(4)", ND0},
          {"tvk_b", "smallint(4)", ND0}},
         // The second key lets every statement that names one document (a save's delete, an
         // open, a re-costing) reach its lines alone: without it InnoDB reads, and locks, the
         // whole year's lines, and users saving different documents deadlock.
         {"PRIMARY KEY (Cins,Tarih,Ftp,FatNo,Sr),", "KEY FatNoFtp (FatNo,Ftp)"}},
        {"kvrtn",
         false,
         {{"Fatura", "char(16)", NN},
          {"Ftp", "int", NN},
          {"Tarih", "datetime", N},
          {"Firma", "char(12)", N},
          {"Irsaliye", "char(52)", N},
          {"Dipnot1", "char(52)", N},
          {"Dipnot2", "char(52)", N},
          {"Ilgi", "char(12)", N},
          {"Y", "char(1)", N},
          {"K", "char(1)", N},
          {"Dvz", "char(3)", N},
          {"DvKur", "decimal(12,4)", N},
          {"Referans", "char(52)", N},
          {"Dipnot3", "char(52)", N},
          {"Dipnot4", "char(52)", N},
          {"tvk_a", "smallint(4)", ND0},
          {"tvk_b", "smallint(4)", ND0}},
         {"PRIMARY KEY (Fatura,Ftp)"}},
        {"kvrto",
         false,
         {{"User_Name", "char(16)", NN},
          {"User_Pass", "char(16)", N},
          {"User_Works", "char(16)", N},
          {"User_Account", "char(80)", N}},
         {"PRIMARY KEY (User_Name)"}},
        {"kvrtz", false, {}, {}},
        {"kvrtb",
         false,
         {{"MakKodu", "char(3)", N},
          {"MakAdi", "char(20)", N},
          {"MakFiyat", "decimal(12,8)", N},
          {"MakGir1", "char(10)", N},
          {"MakGir2", "char(10)", N},
          {"MakGir3", "char(10)", N},
          {"MakCik1", "char(10)", N},
          {"MakCik2", "char(10)", N},
          {"MakCik3", "char(10)", N},
          {"MakEkS", "char(10)", N},
          {"MakEkN", "decimal(12,8)", N}},
         {}},
        {"kvrtc",
         false,
         {{"FIRMAKOD", "char(12)", NN},
          {"TARIH", "datetime", NN},
          {"T", "char(1)", NN},
          {"EVRAK", "decimal(18, 0)", NN},
          {"HESKUR", "decimal(12,4)", N},
          {"DVZ", "char(3)", N},
          {"KUR", "decimal(12,4)", N},
          {"BORC", "decimal(18,4)", N},
          {"ALACAK", "decimal(18,4)", N},
          {"USER_ID", "char(8)", N},
          {"VALOR", "datetime", N},
          {"ILGI", "decimal(18, 0)", N},
          {"BELGE", "char(10)", N},
          {"OK", "char(2)", N},
          {"HESAP", "char(12)", N}},
         {"PRIMARY KEY (FIRMAKOD,TARIH,T,EVRAK)"}},
        {"kvrtd",
         false,
         {{"GrupKodu", "char(20)", NN},
          {"UrunKodu", "char(24)", NN},
          {"Tarih", "datetime", NN},
          {"EvrakNo", "decimal(18, 0)", NN},
          {"Sira", "decimal(10, 0)", NN},
          {"Firma", "char(12)", N},
          {"Brmik", "decimal(10, 8)", N},
          {"Kon", "char(1)", N},
          {"Giris", "decimal(18,4)", N},
          {"Cikis", "decimal(18,4)", N},
          {"Onay", "char(1)", N},
          {"Sevk", "datetime", N}},
         {"PRIMARY KEY (GrupKodu,UrunKodu,Tarih,EvrakNo,Sira)"}},
        {"kvrtg",
         false,
         {{"EvrakNo", "decimal(18,0)", NN},
          {"Adres1", "char(40)", N},
          {"Adres2", "char(40)", N},
          {"Adres3", "char(40)", N},
          {"Ek1", "char(20)", N}},
         {"PRIMARY KEY (EvrakNo)"}},
        {"kvrth",
         false,
         {{"HESAPKOD", "char(12)", NN},
          {"TANIM", "char(40)", N},
          {"TIP", "char(3)", N},
          {"KARTON", "char(6)", N},
          {"MHSBKODU", "char(12)", N},
          {"LIMITB", "decimal(18,4)", N},
          {"LIMITA", "decimal(18,4)", N}},
         {"PRIMARY KEY (HESAPKOD)"}},
        {"kvrtp",
         false,
         {{"GrupKodu", "char(20)", NN},
          {"UrunKodu", "char(24)", NN},
          {"Tanim", "char(40)", N},
          {"Tm1", "decimal(10,4)", N},
          {"BirimMik", "decimal(10,8)", N},
          {"Ek1", "char(4)", N}},
         {"PRIMARY KEY (GrupKodu,UrunKodu)"}},
        {"kvrtq", false, {{"SIRA", "float", N}}, {}},
        {"kvrts",
         false,
         {{"GrupKodu", "char(20)", NN},
          {"Tarih", "datetime", NN},
          {"EvrakTip", "char(1)", NN},
          {"EvrakNo", "decimal(18, 0)", NN},
          {"Sira", "decimal(10, 0)", NN},
          {"Firma", "char(12)", N},
          {"Kon", "char(1)", N},
          {"Dvz", "char(3)", N},
          {"Fiyat", "decimal(18,8)", N},
          {"Giris", "decimal(18,5)", N},
          {"Cikis", "decimal(18,5)", N},
          {"Indirim", "decimal(6,4)", N},
          {"Kdv", "decimal(6,4)", N},
          {"Kalitein", "decimal(10,4)", N}},
         {"PRIMARY KEY (GrupKodu,Tarih,EvrakTip,EvrakNo,Sira)"}},
        {"kvrtu",
         true,
         {{"GrupKodu", "char(20)", NN},
          {"Tanim", "char(40)", N},
          {"Firma", "char(12)", N},
          {"TGrup", "char(8)", N},
          {"Tm1", "int", N},
          {"Tm2", "int", N},
          {"Tm3", "int", N},
          {"Birim", "char(4)", N},
          {"KDV", "int", N},
          {"Dvz", "char(3)", N},
          {"Fiyat", "decimal(18,4)", N},
          {"HesTip", "char(12)", N},
          {"Takip", "char(1)", N},
          {"Oz1", "char(3)", N},
          {"Oz2", "char(3)", N},
          {"Oz3", "char(3)", N},
          {"Oz4", "char(3)", N}},
         {"PRIMARY KEY (GrupKodu)"}},
        {"kvrtx",
         true,
         {{"EVRAK", "decimal(18, 0)", NN},
          {"IZAHAT", "char(40)", N},
          {"IZAHAT2", "char(40)", N},
          {"IZAHAT3", "char(40)", N},
          {"IZAHAT4", "char(40)", N},
          {"IZAHAT5", "char(40)", N}},
         {"PRIMARY KEY (EVRAK)"}},
        {"kvrtv",
         true,
         {{"EvrakNo", "decimal(18, 0)", NN},
          {"Srno", "int", NN},
          {"Valor", "datetime", N},
          {"Borc", "decimal(18,4)", N},
          {"Alacak", "decimal(18,4)", N}},
         {"PRIMARY KEY (EvrakNo,Srno)"}},
    };
    return tables;
}

// InnoDB: a document's save or delete runs in one transaction and is stored whole or not at all.
constexpr const char* kEngineLine = ")ENGINE=InnoDB DEFAULT CHARSET=latin5;";

// The layout table's letters, in the order of its pair columns (there is no Q).
constexpr const char* kLayoutLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "R", "S", "T", "U", "V", "Y", "Z", "X", "W"};

// The layout table starts with A0, its only key column, then an int pair per letter (A1 A2 … W1
// W2), W3 and W4, the four char(12) codes WA..WD and the ints XX1..XX6. Every column line ends in
// a comma because the PRIMARY KEY line follows; that makes 40 lines in all, with the engine line
// last.
std::vector<std::string> LayoutTableLines() {
    std::vector<std::string> lines{"CREATE TABLE kvrtz(", "A0 int NOT NULL,"};
    for (const char* letter : kLayoutLetters) {
        const std::string l(letter);
        lines.push_back(l + "1 int NULL, " + l + "2 int NULL,");
    }
    lines.push_back("W3 int NULL, W4 int NULL,");
    for (const char* c : {"WA", "WB", "WC", "WD"})
        lines.push_back(std::string(c) + " char(12) NULL,");
    for (int i = 1; i <= 6; ++i)
        lines.push_back("XX" + std::to_string(i) + " int NULL,");
    lines.push_back("PRIMARY KEY (A0)");
    lines.push_back(kEngineLine);
    return lines;
}

}  // namespace

// Computed once from Tables(), in its order and with kvrtz included; every call returns the same
// vector.
const std::vector<std::string>& FirmTableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& table : Tables())
            result.emplace_back(table.name);
        return result;
    }();
    return names;
}

// kvrtz is built separately because its columns follow a pattern. For the others, kvrtq, with one
// column and no key, gives "CREATE TABLE kvrtq(", then "SIRA float NULL" without a comma, then the
// engine line. A name that matches no entry raises std::out_of_range.
std::vector<std::string> FirmTableCreateLines(std::string_view table) {
    if (table == "kvrtz") return LayoutTableLines();
    for (const auto& def : Tables()) {
        if (table != def.name) continue;
        std::vector<std::string> lines;
        lines.push_back(std::string("CREATE TABLE ") + def.name + (def.blankBeforeParen ? " (" : "("));
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            const auto& c = def.columns[i];
            std::string line = std::string(c.name) + " " + c.type + " " + c.nullRule;
            const bool last = i + 1 == def.columns.size();
            // A comma follows every column except the last one of a table that has no key lines,
            // because only the closing engine line comes after it.
            if (!last || !def.keyLines.empty()) line += ",";
            lines.push_back(std::move(line));
        }
        for (const char* key : def.keyLines)
            lines.emplace_back(key);
        lines.emplace_back(kEngineLine);
        return lines;
    }
    throw std::out_of_range("unknown firm table: " + std::string(table));
}

// Gives the declared type text of a column, or an empty string when the table or column is not
// known. Table and column names compare exactly, letter case included.
std::string FirmColumnType(std::string_view table, std::string_view column) {
    if (table == "kvrtz") {
        // Every column of the layout table is an int but the four account codes.
        for (const char* c : {"WA", "WB", "WC", "WD"})
            if (column == c) return "char(12)";
        // The layout columns' types are found in the built lines: a column either opens a line
        // ("A1 int NULL, …") or follows a blank within one (" A2 int"). For "XX3", the line "XX3
        // int NULL," matches at its start.
        for (const std::string& line : LayoutTableLines()) {
            const std::string name(column);
            if (line.rfind(name + " int", 0) == 0 || line.find(" " + name + " int") != std::string::npos) return "int";
        }
        return {};
    }
    for (const auto& def : Tables()) {
        if (table != def.name) continue;
        for (const auto& c : def.columns)
            if (column == c.name) return c.type;
    }
    return {};
}

std::vector<std::string> CompanyRowInsertLines(int priceDecimals, int quantityDecimals,
                                               std::string_view stockCurrency) {
    // Both decimals must lie in 0..4 and the currency must be EUR, USD or TL; anything else raises
    // std::invalid_argument before any text is built. These checked values go in as literals,
    // while the company name and opening date stay named parameters for the caller to bind.
    if (priceDecimals < 0 || priceDecimals > 4 || quantityDecimals < 0 || quantityDecimals > 4)
        throw std::invalid_argument("decimals outside 0..4");
    if (stockCurrency != "EUR" && stockCurrency != "USD" && stockCurrency != "TL")
        throw std::invalid_argument("unknown stock currency");
    // With 2, 3 and "TL", the last line reads "2,3,'TL')". The lines joined give one INSERT of a
    // single kvrta row.
    return {
        "INSERT INTO kvrta(FIRMAADI,Tarih,KSTUT,KSMK,stokdvz) VALUES(",
        std::string(":") + kCompanyNameParam + ",:" + kOpeningDateParam + " ,",
        std::to_string(priceDecimals) + "," + std::to_string(quantityDecimals) + ",'" + std::string(stockCurrency) +
            "')",
    };
}

// The administrator's name and password are bound parameters; the works column gets the constant
// kAdministratorWorks as a quoted literal.
std::vector<std::string> AdministratorRowInsertLines() {
    return {
        "INSERT INTO kvrto(User_Name,User_Pass,User_Works) VALUES(",
        std::string(":") + kAdminNameParam + ",:" + kAdminPasswordParam + ",'" + kAdministratorWorks + "')",
    };
}

// documentType becomes A0, the table's key, so each document type can have one row; the other
// values are fixed. WA..WD are not listed, so they stay NULL.
std::vector<std::string> LayoutRowInsertLines(int documentType) {
    return {
        "INSERT INTO kvrtz(A0",
        ",A1,A2,B1,B2,C1,C2,D1,D2,E1,E2,F1,F2,G1,G2",
        ",H1,H2,I1,I2,J1,J2,K1,K2,L1,L2,M1,M2,N1,N2",
        ",O1,O2,P1,P2,R1,R2,S1,S2,T1,T2,U1,U2,V1,V2",
        ",Y1,Y2,Z1,Z2,X1,X2,W1,W2,W3,W4,XX1,XX2,XX3,XX4,XX5,XX6",
        ") VALUES(",
        std::to_string(documentType),
        ",18,90,0,0,11,14,13,14,22,30,22,48,56,10",
        ",21,90,22,90,54,10,27,10,27,25,27,77,27,94",
        ",0,0,27,77,0,0,27,110,55,110,56,110,57,110",
        ",58,110,59,110,62,10,0,1,0,1,0,0,0,0,0,0",
        ")",
    };
}

// The single starting row of kvrtq, with SIRA at 1.
std::string CounterRowInsertStatement() { return "INSERT INTO kvrtq(SIRA) VALUES(1)"; }

// Adds tvk_a and tvk_b to kvrtm and kvrtn with the same definition Tables() gives them, for a
// database whose tables lack them. Each line is one statement ending in ";".
std::vector<std::string> UpgradeScriptLines() {
    return {
        "ALTER TABLE kvrtm ADD tvk_a smallint(4) NULL DEFAULT '0' ;",
        "ALTER TABLE kvrtm ADD tvk_b smallint(4) NULL DEFAULT '0' ;",
        "ALTER TABLE kvrtn ADD tvk_a smallint(4) NULL DEFAULT '0' ;",
        "ALTER TABLE kvrtn ADD tvk_b smallint(4) NULL DEFAULT '0' ;",
    };
}

// ---------------------------------------------------------------- the firm's tables brought up to date

namespace {

// Only space and tab count as blanks when the create lines are trimmed.
constexpr std::string_view kBlanks = " \t";

// Drops leading and trailing blanks; empty or all-blank text gives an empty view. "  KEY (a), "
// becomes "KEY (a),".
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// True when text begins with word and the next character is a blank or "(". "KEY (x)" and "KEY(x)"
// match KEY, while "KEYS" does not, and neither does a text equal to word alone.
bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() <= word.size() || text.substr(0, word.size()) != word) return false;
    const char next = text[word.size()];
    return next == ' ' || next == '(';
}

// The key a line of a create statement declares, when it declares a secondary one. `used`
// holds the names the table's earlier keys took, as the server counts them for unnamed keys.
std::optional<FirmTableKey> SecondaryKeyOfLine(std::string_view line, std::vector<std::string>& used) {
    line = Trimmed(line);
    // The trailing comma is dropped so that the column list ends the line and its ")" can be
    // checked.
    if (!line.empty() && line.back() == ',') line = Trimmed(line.substr(0, line.size() - 1));
    // The server names the primary key PRIMARY, so that name joins the taken names just as the
    // server counts it.
    if (StartsWithWord(line, "PRIMARY")) {
        used.emplace_back("PRIMARY");
        return std::nullopt;
    }
    FirmTableKey key;
    std::string_view rest;
    // Longer phrases are tried first, so "UNIQUE KEY (a)" is not read as UNIQUE followed by a key
    // named "KEY". Column lines match none of the phrases and return nullopt.
    for (std::string_view kind : {"UNIQUE KEY", "UNIQUE INDEX", "UNIQUE", "KEY", "INDEX"}) {
        if (StartsWithWord(line, kind)) {
            // Any UNIQUE form is written back as "UNIQUE KEY", and the other forms as "KEY".
            key.kind = kind.substr(0, 6) == "UNIQUE" ? "UNIQUE KEY" : "KEY";
            rest = Trimmed(line.substr(kind.size()));
            break;
        }
    }
    if (key.kind.empty()) return std::nullopt;
    const auto open = rest.find('(');
    // A key line must end in its parenthesized column list; otherwise std::logic_error is raised,
    // since the schema text itself is then malformed.
    if (open == std::string_view::npos || rest.back() != ')')
        throw std::logic_error("key line without a column list: " + std::string(line));
    // columns keeps the parentheses, e.g. "(FatNo,Ftp)", ready to follow the name in an ADD
    // clause. The name is whatever precedes them, e.g. "FatNoFtp", or empty.
    key.columns = std::string(rest.substr(open));
    key.name = std::string(Trimmed(rest.substr(0, open)));
    if (key.name.empty()) {
        // The server names an unnamed key after its first column, adding _2, _3... while
        // that name is taken.
        const std::string_view inner = rest.substr(open + 1);
        // The first column runs up to the first ",", "(" or ")". For kvrtf's "KEY (KARTON)", with
        // PRIMARY already used, the name is KARTON; if KARTON were taken, it would be KARTON_2.
        const std::string first(Trimmed(inner.substr(0, inner.find_first_of(",()"))));
        key.name = first;
        for (int n = 2; std::find(used.begin(), used.end(), key.name) != used.end(); ++n)
            key.name = first + "_" + std::to_string(n);
    }
    // Whether named or not, the key's name is taken for the keys that follow.
    used.push_back(key.name);
    return key;
}

// Compares ASCII letters without regard to case; the unsigned char casts keep tolower defined for
// bytes above 127. Texts of different lengths are never equal.
bool SameName(std::string_view a, std::string_view b) {
    // Key and engine names compare without regard to letter case on the server.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Reads the table's own create lines in order, so unnamed keys get the names the server gave them
// when it ran those lines. kvrtm gives one key, KEY FatNoFtp (FatNo,Ftp). An unknown table raises
// std::out_of_range from FirmTableCreateLines.
std::vector<FirmTableKey> FirmTableSecondaryKeys(std::string_view table) {
    std::vector<FirmTableKey> keys;
    std::vector<std::string> used;
    for (const std::string& line : FirmTableCreateLines(table))
        if (auto key = SecondaryKeyOfLine(line, used)) keys.push_back(std::move(*key));
    return keys;
}

// The rows come back as Tablo, Tur and Ad: a Tur of 'E' carries the table's engine, and a Tur of
// 'K' one index name. DISTINCT folds the per-column rows that STATISTICS holds for a multi-column
// index into one row per index. A table that does not exist yields no row.
std::string FirmTableStateStatement() {
    // names becomes "'kvrta','kvrte',…", in FirmTableNames order.
    std::string names;
    for (const std::string& table : FirmTableNames())
        names += (names.empty() ? "'" : ",'") + table + "'";
    // One statement for every table, so that a database already up to date costs one round
    // trip; DATABASE() keeps the look on the firm the link is on.
    return "SELECT TABLE_NAME AS Tablo, 'E' AS Tur, ENGINE AS Ad FROM INFORMATION_SCHEMA.TABLES "
           "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_TYPE='BASE TABLE' AND TABLE_NAME IN (" +
           names +
           ") "
           "UNION ALL "
           "SELECT DISTINCT TABLE_NAME, 'K', INDEX_NAME FROM INFORMATION_SCHEMA.STATISTICS "
           "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME IN (" +
           names + ")";
}

// Takes in one row of that statement. A table's state is created on its first row, so found holds
// one entry per table, in order of first sight. Kind "E" sets the engine; any other kind appends a
// key name, PRIMARY included.
void AddFirmTableStateRow(std::vector<FirmTableState>& found, const std::string& table, const std::string& kind,
                          const std::string& name) {
    auto state = std::find_if(found.begin(), found.end(), [&](const FirmTableState& s) { return s.table == table; });
    if (state == found.end()) state = found.insert(found.end(), FirmTableState{table, {}, {}});
    if (kind == "E")
        state->engine = name;
    else
        state->keys.push_back(name);
}

// Walks the tables in FirmTableNames order and skips any that found lacks, so a missing table gets
// no statement here. For each of the rest it gathers the engine change and every secondary key not
// already present, matched by name regardless of case, into one ALTER per table.
std::vector<FirmTableUpgrade> FirmTableUpgrades(const std::vector<FirmTableState>& found) {
    std::vector<FirmTableUpgrade> upgrades;
    for (const std::string& table : FirmTableNames()) {
        const auto state = std::find_if(found.begin(), found.end(),
                                        [&](const FirmTableState& s) { return s.table == table; });
        if (state == found.end()) continue;
        std::vector<std::string> parts;
        if (!SameName(state->engine, "InnoDB"))
            // ROW_FORMAT=DEFAULT drops a row format an older server wrote for MyISAM (FIXED),
            // which InnoDB refuses, for the server's own default.
            parts.emplace_back("ENGINE=InnoDB ROW_FORMAT=DEFAULT");
        for (const FirmTableKey& key : FirmTableSecondaryKeys(table)) {
            const bool present = std::any_of(state->keys.begin(), state->keys.end(),
                                             [&](const std::string& k) { return SameName(k, key.name); });
            // IF NOT EXISTS: another user's login may add the key between the look and this.
            if (!present) parts.push_back("ADD " + key.kind + " IF NOT EXISTS " + key.name + " " + key.columns);
        }
        // A table that is already InnoDB and has all its keys gets no statement, so an up-to-date
        // database yields an empty list.
        if (parts.empty()) continue;
        // The wait for another link's lock on the table is this statement's own: the server's
        // default is a year, which would hang the login, and a link opened again between two
        // tables still waits no longer.
        std::string statement = "SET STATEMENT lock_wait_timeout=" + std::to_string(kFirmTableUpgradeLockWaitSeconds) +
                                " FOR ALTER TABLE " + table;
        // The first clause follows a blank and later ones a comma, e.g. "… FOR ALTER TABLE kvrtm
        // ENGINE=InnoDB ROW_FORMAT=DEFAULT, ADD KEY IF NOT EXISTS FatNoFtp (FatNo,Ftp)".
        for (std::size_t i = 0; i < parts.size(); ++i)
            statement += (i ? ", " : " ") + parts[i];
        upgrades.push_back({table, std::move(statement)});
    }
    return upgrades;
}
