// The HTML report export on its own, over a memory table: the gate, the texts escaped where
// they would be markup, the file replaced only when complete, and the answers the user gets
// when the file cannot be written or opened.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/system.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

namespace fs = std::filesystem;

// The fixed start of every report file. It declares iso-8859-9 as the charset, which is why the
// expected texts below are single-byte latin5 rather than UTF-8.
const std::string kHead =
    "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>"
    "<head><meta http-equiv=Content-Type content='text/html; charset=iso-8859-9'></head>";

// Reads the whole file in binary mode so the latin5 bytes come back exactly as written. A missing
// file gives an empty string, because the stream fails at once.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the folder's entries: a report written beside its target leaves nothing else.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so the names are sorted before they are compared with
    // a sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh three-row table, a save dialog prepared from `description`, and its own
// empty folder. The scripted dialogs and message boxes answer and record in place of any real
// window.
class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override {
        table = new TwynMemTable(owner.get());
        table->Name = "MRap";
        code = AddPersistentField<TStringField>(owner.get(), table, "Cins", 25);
        amount = AddPersistentField<TFloatField>(owner.get(), table, "TopTut");
        amount->DisplayFormat = "###,##0.00";
        table->Open();
        // The rows test different things: "A%1" holds a printf-like sequence, "B<&>" holds markup,
        // and the amount 0 falls below the gate's 0.0001, so the second row is the one that fails
        // the gate.
        for (const auto& [c, a] : std::vector<std::pair<std::string, double>>{{"A%1", 5}, {"B<&>", 0}, {"C", 7}}) {
            table->Append();
            code->SetAsString(c);
            amount->SetAsFloat(a);
            table->Post();
        }
        dialog = new TSaveDialog(owner.get());
        PrepareReportSaveDialog(*dialog, description);
        // The test's name makes the folder unique to that test. remove_all clears whatever a run
        // that stopped before TearDown left behind.
        folder = fs::temp_directory_path() /
                 ("velmo-html-export-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "rapor.xls";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Declared first, so the Turkish settings are in force before the other members are built and
    // until after they are gone. They are what turn 5 into "5,00" in the expected files.
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    // The table, the fields and the dialog are created with this as their owner and are never
    // deleted by the tests themselves.
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TwynMemTable* table = nullptr;
    TStringField* code = nullptr;
    TFloatField* amount = nullptr;
    TSaveDialog* dialog = nullptr;
    fs::path folder;
    fs::path file;
    // The gate reads TopTut on the current row only. The two columns show Cins as written and
    // TopTut aligned right.
    HtmlReportDescription description{"deneme.xls",
                                      "Excel|xls",
                                      "Başlık",
                                      "İkinci",
                                      "Üçüncü",
                                      {{"Kod", HtmlCellAlign::None, "Cins"}, {"Tutar", HtmlCellAlign::Right, "TopTut"}},
                                      HtmlGateAtLeast("TopTut", 0.0001)};
    // Each Choose queues the name that the next shown save dialog answers with, and Shown() lists
    // every showing in order, so one Choose is needed per export.
    uitest::ScriptedFileDialogs dialogs;
    uitest::ScriptedMessageBoxes boxes;
};

// Shell opens are recorded as succeeding here. HtmlExportNotOpened below passes false so that
// every open fails.
class HtmlExportOpened : public HtmlExport {
protected:
    uitest::RecordedShellOpens opens;
};

// Only the current row's gate counts, so standing on the amount-0 row stops everything, even
// though rows 1 and 3 would pass. No dialog, no open, no file, and the cursor is not moved.
TEST_F(HtmlExportOpened, AFailingGateOnTheCurrentRowDoesNothingEvenWhenOtherRowsPass) {
    dialogs.Choose(file.string());
    table->First();
    table->Next();  // the row of amount 0
    HtmlReportExport(*table, *dialog, description, "Firma");
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(opens.Opened().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(code->AsString(), "B<&>");
}

TEST_F(HtmlExportOpened, WritesEveryRowEscapedAndReplacesAnExistingFileWhole) {
    // The old file is 5000 bytes, longer than the report. If the report were written over it
    // without truncation, trailing x's would remain and the whole-file comparison below would
    // catch them. Its 0640 permissions must also carry over to the new file.
    std::ofstream(file) << std::string(5000, 'x');
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A link is followed: the file it names gets the report, the link stays a link.
    const fs::path link = folder / "son-rapor.xls";
    // A relative link: the report must land in the file it names, and the link itself must not be
    // replaced by a regular file.
    fs::create_symlink(file.filename(), link);
    dialogs.Choose(link.string());
    table->Last();
    // The firm text "%s & <b>" must come out escaped and literal, never used as a format.
    HtmlReportExport(*table, *dialog, description, "%s & <b>");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].filter, "Excel|xls");
    EXPECT_EQ(dialogs.Shown()[0].fileName, "deneme.xls");
    EXPECT_EQ(opens.Opened(), std::vector<std::string>{link.string()});
    // All three rows are written, including the amount-0 row that fails the gate, because the gate
    // judged only the current last row.
    EXPECT_EQ(ReadBytes(file), kHead +
                                   "<title>Ba\xFEl\xFDk</title><body><h3>%s &amp; &lt;b&gt;</h3>"
                                   "<h3>\xDDkinci</h3><h3>\xDC\xE7\xFCnc\xFC</h3>"
                                   "<table border=1><th>Kod</th><th align=right>Tutar</th>"
                                   "<tr><td>A%1</td><td align=right>5,00</td></tr>"
                                   "<tr><td>B&lt;&amp;&gt;</td><td align=right>0,00</td></tr>"
                                   "<tr><td>C</td><td align=right>7,00</td></tr></table></body>");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing but the target and the link remain, so any temporary file used while writing is
    // gone.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"rapor.xls", "son-rapor.xls"}));
    // After a written report the cursor stands on the first row, although the export began on the
    // last.
    EXPECT_EQ(code->AsString(), "A%1");
    EXPECT_EQ(boxes.Count(), 0);
}

// Where a text of the report stands, with the bytes before and after it in the file.
struct TextPlace {
    const char* name;
    std::function<void(HtmlReportDescription&, std::string& firm, TStringField& code, const std::string& text)> put;
    std::string before;
    std::string after;
};

struct EscapeCase {
    const char* name;
    std::string text;     // UTF-8, as the program holds it
    std::string written;  // latin5 bytes in the file
};

class HtmlEscaping : public HtmlExport {};

TEST_F(HtmlEscaping, EveryTextOfTheReportHasItsMarkupCharactersWrittenAsEntities) {
    const std::vector<EscapeCase> cases{
        {"angle brackets", "Vida <M8>", "Vida &lt;M8&gt;"},
        {"ampersand and Turkish letters", "A<B & Oğul", "A&lt;B &amp; O\xF0ul"},
        {"closing tags", "</td></tr></table>", "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;"},
        {"script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"double quotes", "12\" boru \"dış\"", "12&quot; boru &quot;d\xFD\xFE&quot;"},
        {"an entity typed as text", "&amp;", "&amp;amp;"},
        {"single quotes and percent", "'tek' %s %d", "'tek' %s %d"},
        {"Turkish letters only", "ŞİĞÜÖÇışğüöç", "\xDE\xDD\xD0\xDC\xD6\xC7\xFD\xFE\xF0\xFC\xF6\xE7"},
        {"markup between Turkish letters", "ş<ı>ğ&ü\"", "\xFE&lt;\xFD&gt;\xF0&amp;\xFC&quot;"},
        {"empty", "", ""},
    };
    // With one row left, the cell is the first after "<tr><td>", and rowEnd is everything after
    // it, ending with that row's amount of 5.
    const std::string cell0 = "<tr><td>";
    const std::string rowEnd = "</td><td align=right>5,00</td></tr></table></body>";
    // The second heading's `after` includes the start of the third heading. Without it,
    // "</h3><h3>" alone would also match at the firm's end and pin nothing.
    const std::vector<TextPlace> places{
        {"title", [](auto& d, auto&, auto&, const auto& t) { d.title = t; }, kHead + "<title>", "</title><body>"},
        {"firm", [](auto&, auto& firm, auto&, const auto& t) { firm = t; }, "<body><h3>", "</h3><h3>"},
        {"second heading", [](auto& d, auto&, auto&, const auto& t) { d.secondHeading = t; }, "</h3><h3>",
         "</h3><h3>\xDC\xE7"},
        {"third heading", [](auto& d, auto&, auto&, const auto& t) { d.thirdHeading = t; }, "</h3><h3>",
         "</h3><table border=1>"},
        {"column heading", [](auto& d, auto&, auto&, const auto& t) { d.columns[1].heading = t; },
         "<th>Kod</th><th align=right>", "</th><tr>"},
        {"cell", [](auto&, auto&, auto& c, const auto& t) { c.SetAsString(t); }, cell0, rowEnd},
    };
    table->First();
    // Rows are deleted from the end until one is left, so rowEnd follows the cell directly.
    while (table->RecordCount() > 1) {
        table->Last();
        table->Delete();
    }
    for (const TextPlace& place : places) {
        for (const EscapeCase& c : cases) {
            SCOPED_TRACE(std::string(place.name) + ": " + c.name);
            HtmlReportDescription d = description;
            std::string firm = "Firma";
            table->First();
            // "A" is set back first, so a cell text from the previous case never carries into this
            // one.
            table->Edit();
            code->SetAsString("A");
            place.put(d, firm, *code, c.text);
            table->Post();
            char* data = nullptr;
            std::size_t size = 0;
            // open_memstream gathers the report in memory. WriteHtmlReport skips the dialog and
            // the gate and writes straight to the stream.
            std::FILE* out = open_memstream(&data, &size);
            ASSERT_TRUE(out);
            ASSERT_TRUE(WriteHtmlReport(out, *table, d, firm));
            std::fclose(out);
            const std::string written(data, size);
            std::free(data);
            const std::string expected = place.before + c.written + place.after;
            EXPECT_NE(written.find(expected), std::string::npos) << written;
            // Nothing else of the file changed: the markup of our own is all there is beside it.
            std::string unchanged = written;
            // The text's place is swapped for "@", and a second report with "@" in that same place
            // must equal the result. This shows the text changed no byte outside its own place.
            // For the empty case, `expected` is just before+after.
            unchanged.replace(unchanged.find(expected), expected.size(), place.before + "@" + place.after);
            HtmlReportDescription plain = description;
            std::string plainFirm = "Firma";
            table->Edit();
            code->SetAsString("A");
            place.put(plain, plainFirm, *code, "@");
            table->Post();
            out = open_memstream(&data, &size);
            ASSERT_TRUE(WriteHtmlReport(out, *table, plain, plainFirm));
            std::fclose(out);
            EXPECT_EQ(unchanged, std::string(data, size));
            std::free(data);
        }
    }
}

// Writes beyond `bytes` in any file of this process fail with EFBIG while it lives, as a full
// disk would fail them: the write error arrives part-way through the report.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered, so a write past the limit returns EFBIG
    // instead of ending the process. Only the soft limit changes.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal gets its old handler back, so no write can raise
        // the signal under the default action in between.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

// A limit of 100 bytes is below the size of kHead alone, so the write fails inside the report. The
// old file must stay untouched, and the message carries the system's error text.
TEST_F(HtmlExportOpened, AWriteErrorPartWayKeepsThePreviousReportAndLeavesNoFragment) {
    const std::string previous = "önceki rapor " + std::string(40, 'x');
    std::ofstream(file, std::ios::binary) << previous;
    dialogs.Choose(file.string());
    {
        // The block ends the limit before the checks, whose own output may go to a file.
        FileSizeLimit limit(100);
        HtmlReportExport(*table, *dialog, description, "Firma");
    }
    EXPECT_TRUE(opens.Opened().empty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Rapor dosyası yazılamadı: " + file.string() + " (File too large)");
    EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"rapor.xls"});
    EXPECT_EQ(code->AsString(), "A%1");
}

TEST_F(HtmlExportOpened, ARowThatCannotBeReadIsReportedAndKeepsThePreviousReport) {
    const std::string previous = "önceki rapor";
    std::ofstream(file, std::ios::binary) << previous;
    // Throwing on "C", the third row, makes reading fail after two rows are already written. The
    // exception's text becomes the message's reason.
    code->OnGetText = [](TField* f, std::string& text, bool) {
        if (f->AsString() == "C") throw Exception("okunamadı");
        text = f->AsString();
    };
    dialogs.Choose(file.string());
    const std::string startDir = GetCurrentDir();
    HtmlReportExport(*table, *dialog, description, "Firma");
    EXPECT_TRUE(opens.Opened().empty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Rapor dosyası yazılamadı: " + file.string() + " (okunamadı)");
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"rapor.xls"});
    EXPECT_EQ(code->AsString(), "A%1");
    // Even after the exception, the working folder is the one it was before the export.
    EXPECT_EQ(GetCurrentDir(), startDir);
    // The controls are enabled again: a change of row reaches the data links.
    EXPECT_FALSE(table->ControlsDisabled());
}

// HOME and XDG_CONFIG_HOME set to a folder of the test's own (no user-dirs.dirs in it) for the
// test's length, so the documents folder is HOME/Documents.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& home) : home_(home) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        fs::create_directories(home / ".config");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }
    ~ScopedHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    const fs::path& path() const { return home_; }

private:
    fs::path home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The dialog starts in the user's documents folder (home when there is none), never in the
// program's working folder; once a report is written, the next starts where it went.
TEST_F(HtmlExportOpened, TheDialogStartsInTheDocumentsFolderThenWhereTheLastReportWent) {
    // `start` is relative to the home folder; empty means the home folder itself.
    struct Case {
        bool documents;
        const char* start;  // under the home folder
    };
    for (const Case& c : {Case{true, "Documents"}, Case{false, ""}}) {
        SCOPED_TRACE(c.documents ? "with Documents" : "without Documents");
        // The remembered folder is cleared before each case so the first dialog starts from the
        // documents or home folder. It is cleared again after the loop so later tests start the
        // same way.
        html_report_detail::ForgetLastReportFolder();
        ScopedHome home(folder / "ev");
        if (c.documents)
            fs::create_directories(home.path() / "Documents");
        else
            fs::remove_all(home.path() / "Documents");
        const fs::path elsewhere = folder / "raporlar";
        fs::create_directories(elsewhere);
        // One name is queued per export. The first report goes to `elsewhere`, which is then the
        // second dialog's starting folder.
        dialogs.Choose((elsewhere / "mart.xls").string());
        dialogs.Choose((elsewhere / "nisan.xls").string());
        const std::size_t before = dialogs.Shown().size();
        HtmlReportExport(*table, *dialog, description, "Firma");
        HtmlReportExport(*table, *dialog, description, "Firma");
        ASSERT_EQ(dialogs.Shown().size(), before + 2);
        const fs::path start = *c.start ? home.path() / c.start : home.path();
        EXPECT_EQ(dialogs.Shown()[before].initialDir, start.string());
        EXPECT_NE(dialogs.Shown()[before].initialDir, GetCurrentDir());
        EXPECT_EQ(dialogs.Shown()[before + 1].initialDir, elsewhere.string());
        EXPECT_TRUE(fs::exists(elsewhere / "nisan.xls"));
        EXPECT_EQ(boxes.Count(), 0);
    }
    html_report_detail::ForgetLastReportFolder();
}

class HtmlExportNotOpened : public HtmlExport {
protected:
    uitest::RecordedShellOpens opens{false};
};

TEST_F(HtmlExportNotOpened, AFileTheDesktopCannotOpenIsReportedWithTheFullPlaceItWasWrittenTo) {
    const std::string startDir = GetCurrentDir();
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative name" : "full name");
        boxes.Clear();
        fs::remove(file);
        // In the relative case the dialog returns a bare name, resolved against the working folder
        // set here. The message must still show the full path, so the name is made full when it is
        // written.
        if (relative) {
            ASSERT_TRUE(SetCurrentDir(folder.string()));
        }
        dialogs.Choose(relative ? file.filename().string() : file.string());
        HtmlReportExport(*table, *dialog, description, "Firma");
        // The working folder is restored before the checks, so a failing check cannot leave it
        // changed for later tests.
        SetCurrentDir(startDir);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Rapor dosyası açılamadı. Dosya şuraya yazıldı: " + file.string());
        EXPECT_EQ(boxes.Last().caption, "D i k k a t  !");
        EXPECT_EQ(boxes.Last().flags, static_cast<unsigned>(MB_OK));
        EXPECT_EQ(ReadBytes(file).substr(0, kHead.size()), kHead);
    }
    // The open is attempted both times even though it fails, and each failure gives its own single
    // message.
    EXPECT_EQ(opens.Opened().size(), 2u);
}

}  // namespace
