// The export's prepared column formats against the general way (every cell through its
// field's Text()), byte for byte, over random report tables: nulls, empty texts, Turkish
// letters, markup and characters latin5 lacks, negative, huge and tiny numbers, dates of every
// age, under the patterns the report windows use and others. VELMO_DIFF_STEPS raises the
// number of rows for a longer run by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "business/html_report.h"
#include "tests/support/env_rounds.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"

namespace {

// Pieces of random texts: plain runs of many lengths, markup, Turkish letters and other
// letters of two, three and four bytes, and broken sequences.
std::vector<std::string> TextPieces() {
    return {"a",
            "Z",
            "0",
            " ",
            "&",
            "<",
            ">",
            "\"",
            "'",
            "%",
            "ş",
            "Ş",
            "ğ",
            "Ğ",
            "ı",
            "İ",
            "ö",
            "Ü",
            "ç",
            "é",
            "\u0080",
            "\u00D0",
            "\u00DE",
            "\u00FD",
            "\u017F",
            "\u0180",
            "€",
            "Ω",
            "\U0001F600",
            "\xC0\x80",
            "\xC1\xBF",
            "\xC4",
            "\xC5",
            "\xC2\x41",
            "\x80",
            "\xFF",
            "\xE2\x82",
            "\xF0\x9F",
            "abc",
            "abcdefg",
            "0123456789ABCDEF",
            "abcdefghijklmnopqrstuvwxyz012345",
            "abcdefghijklmnopqrstuvwxyz0123456"};
}

// A text of up to `most` random pieces.
std::string RandomText(std::mt19937_64& random, std::uint64_t most) {
    static const std::vector<std::string> pieces = TextPieces();
    std::string text;
    for (std::uint64_t n = random() % (most + 1); n > 0; --n)
        text += pieces[random() % pieces.size()];
    return text;
}

// The general way's file and the prepared way's, compared byte for byte.
void ExpectSameFile(const std::string& general, const std::string& prepared) {
    if (general == prepared) return;
    std::size_t at = 0;
    while (at < general.size() && at < prepared.size() && general[at] == prepared[at])
        ++at;
    const std::size_t from = at > 200 ? at - 200 : 0;
    ADD_FAILURE() << "first difference at byte " << at << ":\n"
                  << general.substr(from, 300) << "\n"
                  << prepared.substr(from, 300);
}

std::string Written(bool prepared, TDataSet& table, const HtmlReportDescription& description) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    const bool ok = prepared
                        ? WriteHtmlReport(out, table, description, "Firma & <Ortak>")
                        : html_report_detail::WriteHtmlReportThroughText(out, table, description, "Firma & <Ortak>");
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    EXPECT_TRUE(ok);
    return bytes;
}

TEST(HtmlReportDifferential, PreparedColumnsWriteWhatEveryCellsTextWrites) {
    const int rows = RoundsFromEnv("VELMO_DIFF_STEPS", 2000);
    std::mt19937_64 random(120);
    auto below = [&](std::uint64_t n) { return random() % n; };

    struct Settings {
        const char* name;
        TFormatSettings settings;
    };
    TFormatSettings english = FormatSettingsForLocale("en_US");
    TFormatSettings spaced = TurkishFormatSettings();
    spaced.ThousandSeparator = U'\u00A0';
    spaced.ShortDateFormat = "yyyy/mm/d";
    spaced.DateSeparator = U'<';
    // Separators that are markup: the prepared ways' texts must then be escaped after all.
    TFormatSettings marked = TurkishFormatSettings();
    marked.ThousandSeparator = U'<';
    marked.DecimalSeparator = U'&';
    marked.ShortDateFormat = "dd/mm/yyyy";
    marked.DateSeparator = U'"';
    TFormatSettings lettered = TurkishFormatSettings();
    lettered.ThousandSeparator = U'ş';
    lettered.ShortDateFormat = "yy/mm/dd";
    lettered.DateSeparator = U'İ';
    for (const Settings& s : {Settings{"Turkish", TurkishFormatSettings()}, Settings{"English", english},
                              Settings{"spaced", spaced}, Settings{"marked", marked}, Settings{"lettered", lettered}}) {
        SCOPED_TRACE(s.name);
        ScopedFormatSettings scoped(s.settings);
        auto owner = std::make_unique<TComponent>(nullptr);
        auto* table = new TwynMemTable(owner.get());
        table->Name = "MRap";
        auto* name = AddPersistentField<TStringField>(owner.get(), table, "Cins", 30);
        // Texts of random pieces, past sixteen bytes and up to the field's size.
        auto* note = AddPersistentField<TStringField>(owner.get(), table, "Aciklama", 40);
        auto* shortNote = AddPersistentField<TStringField>(owner.get(), table, "Kisa", 3);
        auto* date = AddPersistentField<TDateField>(owner.get(), table, "Tarih");
        auto* stamp = AddPersistentField<TDateTimeField>(owner.get(), table, "Zaman");
        auto* kind = AddPersistentField<TIntegerField>(owner.get(), table, "Ftp");
        auto* coded = AddPersistentField<TIntegerField>(owner.get(), table, "Kod");
        coded->DisplayFormat = "000,000";
        std::vector<TFloatField*> numbers;
        // The windows' formats, one with an edit format beside its display format, sections
        // and text, none (the general text) and money.
        const std::vector<std::pair<std::string, std::string>> formats{
            {"###,###,###,###,##0.00", ""},
            {"###,###,###,##0.000", "###,###,###,##0.000"},
            {"00.00", ""},
            {"###,###,###,###,##0.0000", "0.##"},
            {"#,##0.00;(#,##0.00);'sıfır'", ""},
            {"0.00E+00", ""},
            // literal markup in the pattern: cells that must be escaped after formatting
            {"#,##0.00' & '", ""},
            {"0.0\">\"", ""},
            {"'\"'0.00;'<'0.00", ""},
            {"", ""},
            {"", ""},
        };
        for (std::size_t i = 0; i < formats.size(); ++i) {
            auto* f = AddPersistentField<TFloatField>(owner.get(), table, "Sayi" + std::to_string(i));
            f->DisplayFormat = formats[i].first;
            f->EditFormat = formats[i].second;
            numbers.push_back(f);
        }
        numbers.back()->Currency = true;
        auto* shown = AddPersistentField<TFloatField>(owner.get(), table, "Gosterilen");
        shown->DisplayFormat = "#,##0.00";
        shown->OnGetText = [](TField* f, std::string& text, bool) {
            text = f->IsNull() ? "-" : "<" + f->AsString() + ">";
        };
        table->Open();

        const std::vector<std::string> names{"",
                                             "Vida <M8>",
                                             "A<B & Oğul",
                                             "ŞİĞÜÖÇ ışğüöç",
                                             "\"tırnak\" 'tek'",
                                             "€ ve Ω",
                                             "</td></tr>",
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                                             "çok uzun bir ürün adı İİİ"};
        auto randomNumber = [&]() -> double {
            const double sign = below(3) == 0 ? -1.0 : 1.0;
            switch (below(6)) {
                case 0: return 0.0;
                case 1:
                    return sign * static_cast<double>(below(2000001)) / std::pow(2.0, static_cast<double>(below(10)));
                case 2: return sign * std::pow(10.0, 10.0 + static_cast<double>(below(200)));
                case 3: return sign * std::pow(10.0, -1.0 - static_cast<double>(below(200)));
                default:
                    return sign * static_cast<double>(below(100000000000)) /
                           std::pow(10.0, static_cast<double>(below(8)));
            }
        };
        for (int r = 0; r < rows; ++r) {
            table->Append();
            if (below(8) != 0) name->SetAsString(names[below(names.size())]);
            if (below(8) != 0) note->SetAsString(RandomText(random, below(2) == 0 ? 6 : 40));
            if (below(8) != 0) shortNote->SetAsString(RandomText(random, 3));
            if (below(6) != 0)
                date->SetAsDateTime(static_cast<double>(below(2)) == 0 ? 36000.0 + static_cast<double>(below(20000))
                                                                       : -static_cast<double>(below(600000)));
            if (below(6) != 0)
                stamp->SetAsDateTime(36000.0 + static_cast<double>(below(20000)) +
                                     static_cast<double>(below(86400)) / 86400);
            if (below(6) != 0) kind->SetAsInteger(static_cast<int>(below(20)) - 3);
            if (below(6) != 0) coded->SetAsInteger(static_cast<int>(below(2000000)) - 1000000);
            for (TFloatField* f : numbers)
                if (below(7) != 0) f->SetAsFloat(randomNumber());
            if (below(3) != 0) shown->SetAsFloat(randomNumber());
            table->Post();
        }

        HtmlReportDescription description{"rapor.xls", "", "Başlık & <Özet>", "İkinci", "\"Üçüncü\"", {}, nullptr};
        for (TField* f : {static_cast<TField*>(name), static_cast<TField*>(note), static_cast<TField*>(shortNote),
                          static_cast<TField*>(date), static_cast<TField*>(stamp), static_cast<TField*>(kind),
                          static_cast<TField*>(coded), static_cast<TField*>(shown)})
            description.columns.push_back({f->FieldName() + " <&>", HtmlCellAlign::Center, f->FieldName()});
        for (TFloatField* f : numbers)
            description.columns.push_back({f->FieldName(), HtmlCellAlign::Right, f->FieldName()});

        ExpectSameFile(Written(false, *table, description), Written(true, *table, description));
    }
}

// Rows whose cells would need more room than a row may take at once: texts of thousands of
// characters, and so many columns that their markup alone is more than that room. The cells
// then go their general ways in part or one by one, into the same bytes.
TEST(HtmlReportDifferential, WideRowsWriteWhatEveryCellsTextWrites) {
    const int rows = std::max(1, RoundsFromEnv("VELMO_DIFF_STEPS", 2000) / 20);
    std::mt19937_64 random(122);
    auto below = [&](std::uint64_t n) { return random() % n; };
    ScopedFormatSettings scoped(TurkishFormatSettings());
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TwynMemTable(owner.get());
    table->Name = "MRap";
    auto* longText = AddPersistentField<TStringField>(owner.get(), table, "Uzun", 50000);
    auto* otherText = AddPersistentField<TStringField>(owner.get(), table, "Diger", 3000);
    auto* name = AddPersistentField<TStringField>(owner.get(), table, "Cins", 20);
    auto* amount = AddPersistentField<TFloatField>(owner.get(), table, "Tutar");
    amount->DisplayFormat = "###,###,###,###,##0.00";
    auto* date = AddPersistentField<TDateField>(owner.get(), table, "Tarih");
    auto* kind = AddPersistentField<TIntegerField>(owner.get(), table, "Ftp");
    table->Open();
    for (int r = 0; r < rows; ++r) {
        table->Append();
        if (below(5) != 0) longText->SetAsString(RandomText(random, below(3) == 0 ? 50000 : 20));
        if (below(5) != 0) otherText->SetAsString(RandomText(random, below(3) == 0 ? 3000 : 20));
        if (below(5) != 0) name->SetAsString(RandomText(random, 20));
        if (below(5) != 0) amount->SetAsFloat(static_cast<double>(below(10000000000)) / 100 * (below(3) == 0 ? -1 : 1));
        if (below(5) != 0) date->SetAsDateTime(36000.0 + static_cast<double>(below(20000)));
        if (below(5) != 0) kind->SetAsInteger(static_cast<int>(below(2000)) - 1000);
        table->Post();
    }
    // Texts of markup alone: six bytes in the file for each character.
    for (const char* markup : {"\"", "&", "<"}) {
        table->Append();
        std::string texts[3];
        for (int i = 0; i < 50000; ++i)
            texts[0] += markup;
        texts[1] = texts[0].substr(0, 3000);
        texts[2] = texts[0].substr(0, 20);
        longText->SetAsString(texts[0]);
        otherText->SetAsString(texts[1]);
        name->SetAsString(texts[2]);
        table->Post();
    }
    HtmlReportDescription wide{"rapor.xls", "", "Geniş", "", "", {}, nullptr};
    for (const char* field : {"Uzun", "Diger", "Cins", "Tutar", "Tarih", "Ftp"})
        wide.columns.push_back({field, HtmlCellAlign::Right, field});
    ExpectSameFile(Written(false, *table, wide), Written(true, *table, wide));

    HtmlReportDescription many{"rapor.xls", "", "Çok sütun", "", "", {}, nullptr};
    for (int i = 0; i < 3000; ++i) {
        const char* field = i % 4 == 0 ? "Cins" : i % 4 == 1 ? "Tutar" : i % 4 == 2 ? "Tarih" : "Ftp";
        many.columns.push_back({field, i % 2 == 0 ? HtmlCellAlign::Center : HtmlCellAlign::None, field});
    }
    ExpectSameFile(Written(false, *table, many), Written(true, *table, many));
}

// The writer's own latin5 way (ASCII runs copied, U+0080 to U+017F looked up, the rest
// decoded) against Utf8ToLatin5 with the four characters then written as entities, over random
// bytes: Turkish letters, other letters of two, three and four bytes, and broken sequences.
TEST(HtmlReportDifferential, TextsAreWrittenAsUtf8ToLatin5WithEntities) {
    const int steps = RoundsFromEnv("VELMO_DIFF_STEPS", 3000);
    std::mt19937_64 random(121);
    auto below = [&](std::uint64_t n) { return random() % n; };
    const std::vector<std::string> pieces = TextPieces();
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TwynMemTable(owner.get());
    table->Name = "MRap";
    AddPersistentField<TStringField>(owner.get(), table, "Cins", 10);
    table->Open();
    for (int step = 0; step < steps; ++step) {
        std::string text;
        // Now and then a text larger than the writer's block.
        for (std::uint64_t n = step % 500 == 7 ? 30000 : below(12); n > 0; --n)
            text += pieces[below(pieces.size())];
        std::string expected;
        for (const char c : Utf8ToLatin5(text)) {
            switch (c) {
                case '&': expected += "&amp;"; break;
                case '<': expected += "&lt;"; break;
                case '>': expected += "&gt;"; break;
                case '"': expected += "&quot;"; break;
                default: expected += c; break;
            }
        }
        HtmlReportDescription description{"rapor.xls", "", text, "", "", {{"Kod", HtmlCellAlign::None, "Cins"}},
                                          nullptr};
        const std::string written = Written(true, *table, description);
        const std::size_t from = written.find("<title>") + 7;
        const std::size_t to = written.find("</title><body>", from);
        ASSERT_NE(to, std::string::npos);
        ASSERT_EQ(written.substr(from, to - from), expected) << "text: " << ::testing::PrintToString(text);
    }
}

}  // namespace
