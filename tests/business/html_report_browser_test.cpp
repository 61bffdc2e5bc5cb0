// The HTML report as a browser reads it: the export's file opened in headless Chromium with
// scripts off and its DOM dumped, so that every name, the firm and the title come back whole
// and the table keeps its rows and cells, whatever markup the names hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "business/html_report.h"
#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "tests/support/ui/dialog_scripts.h"

namespace {

namespace fs = std::filesystem;

// Installed by scripts/deps.sh (Debian's package "chromium").
constexpr const char* kChromium = "/usr/bin/chromium";

// The serialized DOM writes text with &amp;, &lt;, &gt; and &nbsp; only.
std::string TextOf(const std::string& serialized) {
    std::string text;
    for (std::size_t i = 0; i < serialized.size(); ++i) {
        if (serialized[i] == '&') {
            for (const auto& [entity, ch] : std::vector<std::pair<std::string, std::string>>{
                     {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}}) {
                if (serialized.compare(i, entity.size(), entity) == 0) {
                    text += ch;
                    i += entity.size() - 1;
                    goto next;
                }
            }
        }
        text += serialized[i];
    next:;
    }
    return text;
}

// The texts of every element `tag` (without elements inside it: a nested element leaves it out).
std::vector<std::string> Texts(const std::string& dom, const std::string& tag) {
    std::vector<std::string> texts;
    const std::regex element("<" + tag + "(?: [^>]*)?>([^<]*)</" + tag + ">");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), element); it != std::sregex_iterator(); ++it)
        texts.push_back(TextOf((*it)[1]));
    return texts;
}

int Count(const std::string& dom, const std::string& piece) {
    int n = 0;
    for (std::size_t at = dom.find(piece); at != std::string::npos; at = dom.find(piece, at + 1))
        ++n;
    return n;
}

// The table's rows, each the texts of its cells; a row holding anything but plain cells is
// given as one entry "?" plus what it held, so that a comparison shows it.
std::vector<std::vector<std::string>> Rows(const std::string& dom) {
    std::vector<std::vector<std::string>> rows;
    const std::regex row("<tr>(.*?)</tr>");
    const std::regex cell("<t([dh])(?: [^>]*)?>([^<]*)</t\\1>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string inside = (*it)[1];
        std::vector<std::string> cells;
        std::size_t covered = 0;
        for (auto c = std::sregex_iterator(inside.begin(), inside.end(), cell); c != std::sregex_iterator(); ++c) {
            if (static_cast<std::size_t>(c->position()) != covered) break;
            cells.push_back(TextOf((*c)[2]));
            covered += c->length();
        }
        if (covered != inside.size()) cells = {"?", inside};
        rows.push_back(cells);
    }
    return rows;
}

// Runs the browser once on `page` and returns the DOM it built.
std::string DumpDom(const fs::path& page, const fs::path& profile) {
    // Scripts are switched off in the profile: the command-line switch for it also stops the
    // dump, which runs inside the page.
    fs::create_directories(profile / "Default");
    std::ofstream(profile / "Default" / "Preferences")
        << R"({"profile":{"default_content_setting_values":{"javascript":2}}})";
    const std::string command = std::string(kChromium) +
                                " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir='" +
                                profile.string() + "' --dump-dom 'file://" + page.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string dom;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        dom.append(buffer.data(), n);
    const int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << command;
    return dom;
}

TEST(HtmlReportInBrowser, EveryNameComesBackWholeAndTheTableKeepsItsRows) {
    ASSERT_EQ(access(kChromium, X_OK), 0)
        << kChromium << " is missing: scripts/deps.sh installs it (Debian package chromium)";

    ScopedFormatSettings turkish{TurkishFormatSettings()};
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TwynMemTable(owner.get());
    table->Name = "MRap";
    auto* code = AddPersistentField<TStringField>(owner.get(), table, "Cins", 40);
    auto* amount = AddPersistentField<TFloatField>(owner.get(), table, "TopTut");
    amount->DisplayFormat = "###,##0.00";
    table->Open();
    const std::vector<std::string> names{
        "Vida <M8>",
        "A<B & Oğul",
        "</td></tr></table>",
        "<script>alert(1)</script>",
        "12\" boru \"dış\" 'tek'",
        "&amp; &lt;",
        "<!-- yorum",
        "<plaintext>",
        "<b>kalın",
        "",
        "ŞİĞÜÖÇ ışğüöç",
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        table->Append();
        code->SetAsString(names[i]);
        amount->SetAsFloat(1000.5 + static_cast<double>(i));
        table->Post();
    }
    const std::string firm = "A<B & Oğul";
    const HtmlReportDescription description{
        "rapor.xls",
        "",
        "Liste </title><b> & \"Özet\"",
        "Ürün <Satış> Listesi",
        "01.01.2014 - 31.12.2014",
        {{"Ürün <Adı>", HtmlCellAlign::None, "Cins"}, {"Tutar & \"TL\"", HtmlCellAlign::Right, "TopTut"}},
        HtmlGateTextNotEmpty("Cins")};

    const fs::path folder = fs::temp_directory_path() / ("velmo-html-browser-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The browser takes a page by its name: ".xls" would be downloaded, not shown.
    const fs::path page = folder / "rapor.html";
    auto* dialog = new TSaveDialog(owner.get());
    PrepareReportSaveDialog(*dialog, description);
    uitest::ScriptedFileDialogs dialogs;
    uitest::ScriptedMessageBoxes boxes;
    uitest::RecordedShellOpens opens;
    dialogs.Choose(page.string());
    HtmlReportExport(*table, *dialog, description, firm);
    ASSERT_EQ(boxes.Count(), 0);
    ASSERT_EQ(opens.Opened().size(), 1u);

    const std::string dom = DumpDom(page, folder / "profile");
    fs::remove_all(folder);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "no DOM from " << kChromium << ":\n" << dom;

    EXPECT_EQ(Texts(dom, "title"), std::vector<std::string>{description.title});
    EXPECT_EQ(Texts(dom, "h3"), (std::vector<std::string>{firm, description.secondHeading, description.thirdHeading}));
    EXPECT_EQ(Count(dom, "<table"), 1);
    EXPECT_EQ(Count(dom, "<script"), 0);
    EXPECT_EQ(Count(dom, "<b>"), 0);
    EXPECT_EQ(Count(dom, "<!--"), 0);
    std::vector<std::vector<std::string>> expected{{"Ürün <Adı>", "Tutar & \"TL\""}};
    for (std::size_t i = 0; i < names.size(); ++i)
        expected.push_back({names[i], FormatFloat("###,##0.00", 1000.5 + static_cast<double>(i))});
    const std::size_t bodyStart = dom.find("<table");
    ASSERT_NE(bodyStart, std::string::npos) << dom;
    EXPECT_EQ(Rows(dom.substr(bodyStart)), expected) << dom;
}

}  // namespace
