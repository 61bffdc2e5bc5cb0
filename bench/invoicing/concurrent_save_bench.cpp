// Many users saving their own invoices at once against one server: 1, 4 and 16 separate
// copies of this program (each with its own Qt application on the offscreen platform, its own
// invoice window and its own link), each pressing "Kaydet" on new 10-line documents of its own
// numbers ("D<copy>-1", "D<copy>-2", ...: the numbers of two copies are neighbours in the line
// table's FatNo order, where InnoDB's gap locks meet) for a fixed time, on the firm's InnoDB
// tables and on the same firm with MyISAM tables, in one run; on a new firm and on one whose
// kvrtm holds 100,000 lines of other documents.
// Per engine it reports the failed saves (any box but the success box, or a save that said it
// was done and is not stored whole; the goal is none), the median and 99th-percentile time of
// one press of "Kaydet" and the saves per second; and, InnoDB over MyISAM, the median time
// (goal at 16 copies: at most 1) and the throughput (goal at 16: at least 1.2).
// The copies are this program started again with --saver; the parent tells them over a pipe
// which database to work in, starts them together, and reads their times back.
#include <benchmark/benchmark.h>

#include "bench/invoicing/firm_year.h"

#include <QApplication>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ado_fat.h"
#include "business/document_save.h"
#include "invoicing/ev_bilgi.h"
#include "invoicing/fat_gir.h"
#include "platform/rtl/locale.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "tests/support/db/test_database.h"

extern char** environ;

namespace {

const char* const kSavedBox = "Kayıt işlemi tamamlandı !";
constexpr int kLinesPerDocument = 10;

// ---------------------------------------------------------------- one copy: the saver

// What one copy did in one timed phase.
struct SaverReport {
    long saved = 0;
    long failed = 0;
    double seconds = 0;
    std::vector<double> saveMs;
    std::vector<std::string> failures;
};

// Box texts on one line, for the pipe.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void PointWindowAt(const std::string& database) {
    const velmo::testdb::ServerSettings s = velmo::testdb::RequireServerSettings();
    DM->ADOC1->SetConnected(false);
    DM->ADOC1->HostName = s.host;
    DM->ADOC1->Port = s.port;
    DM->ADOC1->User = s.user;
    DM->ADOC1->Password = s.password;
    DM->ADOC1->Database = database;
    FatGir->FormShow(nullptr);
}

// The user's round, until `seconds` have passed since it began: the type and number dialog
// answered with "Alış" and the next number of this copy (a new document), the firm, ten
// lines typed into the grid, "Kaydet". Only the press of "Kaydet" is timed.
SaverReport SaveFor(int copy, double seconds) {
    SaverReport report;
    std::string number;
    std::vector<std::string> boxes;
    const MessageBoxHook previousBoxes = SetMessageBoxHook([&](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return (box.flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    });
    SetModalShowHook([&](TForm& form) {
        if (auto* dialog = dynamic_cast<TEv_Sec*>(&form)) {
            dialog->Ev_No->SetText(number);
            dialog->E_Tipi->SetItemIndex(0);
            dialog->SetModalResult(mrOk);
        }
    });
    TFatGir& w = *FatGir;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (long n = 1; Clock::now() < deadline; ++n) {
        number = "D" + std::to_string(copy) + "-" + std::to_string(n);
        boxes.clear();
        try {
            w.LabFTNDblClick(nullptr);
            w.FrKodu->SetText(windowbench::kBenchFirm);
            for (int line = 0; line < kLinesPerDocument; ++line) {
                w.MTb->Append();
                w.MTbCins->SetAsString("P" + std::to_string(1000 + (copy * 37 + line * 7) % 2000));
                w.MTbKdv->SetAsFloat(18);
                w.MTbMiktar->SetAsFloat(1 + line);
                w.MTbFiyat->SetAsFloat(10 + line);
                w.MTbisk->SetAsFloat(0);
                w.MTb->Post();
            }
            const auto before = Clock::now();
            w.But_KaydetClick(nullptr);
            report.saveMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        } catch (const std::exception& e) {
            // What the program's own handler would show in a box.
            boxes.emplace_back(e.what());
            CancelLineEdits({w.MTb});
        }
        if (boxes.size() == 1 && boxes.front() == kSavedBox) {
            ++report.saved;
        } else {
            ++report.failed;
            std::string texts;
            for (const std::string& box : boxes)
                texts += (texts.empty() ? "" : " | ") + OneLine(box);
            report.failures.push_back(number + ": " + (texts.empty() ? "no box" : texts));
        }
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    SetModalShowHook(nullptr);
    SetMessageBoxHook(previousBoxes);
    return report;
}

// The copy's side of the pipe: "open DATABASE" (answers "ready" or "error ..."), "save COPY
// SECONDS" (answers "done SAVED FAILED SECONDS", a line of times, "fail ..." lines, "end"),
// end of input to quit.
int RunSaver(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform warns on every window brought to the front, and each copy about
    // its runtime folder; sixteen copies of that would bury the run's own output. Errors pass.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << std::endl;
    });
    QApplication qt(argc, argv);
    Application->Initialize();
    FormatSettings = TurkishFormatSettings();
    DM = new TDM(Application);
    Ev_Sec = new TEv_Sec(Application);
    FatGir = new TFatGir(Application);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "open") {
                std::string database;
                words >> database;
                PointWindowAt(database);
                std::cout << "ready" << std::endl;
            } else if (command == "save") {
                int copy = 0;
                double seconds = 0;
                words >> copy >> seconds;
                const SaverReport r = SaveFor(copy, seconds);
                std::cout << "done " << r.saved << " " << r.failed << " " << r.seconds << "\n";
                for (const double ms : r.saveMs)
                    std::cout << ms << " ";
                std::cout << "\n";
                for (const std::string& failure : r.failures)
                    std::cout << "fail " << failure << "\n";
                std::cout << "end" << std::endl;
            }
        } catch (const std::exception& e) {
            std::cout << "error " << OneLine(e.what()) << std::endl;
        }
    }
    FatGir->MTb->Close();
    DM->ADOC1->SetConnected(false);
    Application->DestroyComponents();
    return 0;
}

// ---------------------------------------------------------------- the parent: copies and phases

class Saver {
public:
    explicit Saver(const std::string& program) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for a saver");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string flag = "--saver";
        char* args[] = {const_cast<char*>(program.c_str()), flag.data(), nullptr};
        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (failed != 0) throw std::runtime_error("cannot start a saver: " + std::string(std::strerror(failed)));
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }

    ~Saver() {
        std::fclose(to_);  // end of input: the copy quits
        std::fclose(from_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    void Send(const std::string& line) {
        std::fputs((line + "\n").c_str(), to_);
        std::fflush(to_);
    }

    std::string Receive() {
        std::string line;
        for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        return line;
    }

private:
    pid_t pid_ = 0;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

std::string& ProgramPath() {
    static std::string path;
    return path;
}

// The copies live for the whole run: starting sixteen Qt applications for every phase would
// cost more than the phase.
std::vector<std::unique_ptr<Saver>>& Savers() {
    static std::vector<std::unique_ptr<Saver>> savers;
    return savers;
}

windowbench::FirmsBySize& AllFirms() {
    static windowbench::FirmsBySize firms;
    return firms;
}

// Seconds of one timed phase: long enough for hundreds of saves at 16 copies, short enough
// that the whole program stays within a couple of minutes. VELMO_BENCH_PHASE_SCALE stretches
// them for a longer look by hand.
double PhaseSeconds(int copies) {
    const char* scale = std::getenv("VELMO_BENCH_PHASE_SCALE");
    const double factor = scale ? std::max(0.1, std::atof(scale)) : 1.0;
    return (copies >= 16 ? 1.5 : 0.75) * factor;
}

struct Phase {
    long saved = 0;
    long failed = 0;
    long notStoredWhole = 0;
    long partial = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double perSecond = 0;
    std::string firstFailure;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

long Count(windowbench::FirmYear& firm, const std::string& sql) { return std::atol(firm.db.Scalar(sql).c_str()); }

// One timed phase of `copies` copies on `firm`; the firm's own documents are removed after it,
// so that every phase starts on the same table.
Phase RunPhase(windowbench::FirmYear& firm, int copies) {
    auto& savers = Savers();
    for (int i = 0; i < copies; ++i)
        savers[static_cast<size_t>(i)]->Send("open " + firm.db.Name());
    for (int i = 0; i < copies; ++i) {
        const std::string answer = savers[static_cast<size_t>(i)]->Receive();
        if (answer != "ready") throw std::runtime_error("a saver did not open the firm: " + answer);
    }
    const double seconds = PhaseSeconds(copies);
    for (int i = 0; i < copies; ++i)
        savers[static_cast<size_t>(i)]->Send("save " + std::to_string(i + 1) + " " + std::to_string(seconds));
    Phase phase;
    std::vector<double> times;
    for (int i = 0; i < copies; ++i) {
        Saver& saver = *savers[static_cast<size_t>(i)];
        std::istringstream done(saver.Receive());
        std::string word;
        long saved = 0;
        long failed = 0;
        double elapsed = 0;
        done >> word >> saved >> failed >> elapsed;
        if (word != "done") throw std::runtime_error("a saver stopped: " + done.str());
        std::istringstream line(saver.Receive());
        for (double ms; line >> ms;)
            times.push_back(ms);
        for (std::string text; (text = saver.Receive()) != "end";)
            if (phase.firstFailure.empty() && text.rfind("fail ", 0) == 0) phase.firstFailure = text.substr(5);
        phase.saved += saved;
        phase.failed += failed;
        phase.perSecond += elapsed > 0 ? saved / elapsed : 0;
    }
    // What the boxes said is done must be stored whole, a header and all ten lines; a document
    // stored in part (on tables that keep no transactions) is counted apart.
    const long whole = Count(firm,
                             "SELECT COUNT(*) FROM kvrtn h WHERE h.Fatura LIKE 'D%-%' AND h.Ftp=2 AND "
                             "(SELECT COUNT(*) FROM kvrtm m WHERE m.FatNo=h.Fatura AND m.Ftp=2) = " +
                                 std::to_string(kLinesPerDocument));
    const long touched = Count(firm,
                               "SELECT COUNT(*) FROM (SELECT Fatura FROM kvrtn WHERE Fatura LIKE 'D%-%' "
                               "UNION SELECT FatNo FROM kvrtm WHERE FatNo LIKE 'D%-%') t");
    phase.notStoredWhole = std::max(0L, phase.saved - whole);
    phase.partial = touched - whole;
    phase.failed += phase.notStoredWhole;
    if (phase.notStoredWhole > 0 && phase.firstFailure.empty())
        phase.firstFailure = "a document reported saved is not stored whole";
    phase.medianMs = Percentile(times, 0.5);
    phase.p99Ms = Percentile(times, 0.99);
    firm.db.Execute("DELETE FROM kvrtm WHERE FatNo LIKE 'D%-%'");
    firm.db.Execute("DELETE FROM kvrtn WHERE Fatura LIKE 'D%-%'");
    return phase;
}

void Report(benchmark::State& state, const std::string& engine, const Phase& p) {
    state.counters["failed_" + engine] = static_cast<double>(p.failed);
    state.counters["not_stored_whole_" + engine] = static_cast<double>(p.notStoredWhole);
    state.counters["partly_stored_" + engine] = static_cast<double>(p.partial);
    state.counters["saves_" + engine] = static_cast<double>(p.saved);
    state.counters["ms_median_" + engine] = p.medianMs;
    state.counters["ms_p99_" + engine] = p.p99Ms;
    state.counters["per_s_" + engine] = p.perSecond;
}

// Args: lines of other documents in kvrtm, copies saving at once.
void BM_ConcurrentSave(benchmark::State& state) {
    const int otherLines = static_cast<int>(state.range(0));
    const int copies = static_cast<int>(state.range(1));
    // Which engine goes first turns from one repetition to the next.
    static std::map<std::pair<int, int>, int> rounds;
    const bool innodbFirst = rounds[{otherLines, copies}]++ % 2 == 0;
    Phase innodb;
    Phase myisam;
    try {
        windowbench::Firms& firms = AllFirms().Of(otherLines, false);
        while (Savers().size() < static_cast<size_t>(copies))
            Savers().push_back(std::make_unique<Saver>(ProgramPath()));
        for (auto _ : state) {
            if (innodbFirst) {
                innodb = RunPhase(*firms.innodb, copies);
                myisam = RunPhase(*firms.myisam, copies);
            } else {
                myisam = RunPhase(*firms.myisam, copies);
                innodb = RunPhase(*firms.innodb, copies);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Report(state, "innodb", innodb);
    Report(state, "myisam", myisam);
    state.counters["x_median_myisam"] = myisam.medianMs > 0 ? innodb.medianMs / myisam.medianMs : 0;
    state.counters["x_per_s_myisam"] = myisam.perSecond > 0 ? innodb.perSecond / myisam.perSecond : 0;
    state.counters["failed_percent_innodb"] = innodb.saved + innodb.failed > 0
                                                  ? 100.0 * innodb.failed / (innodb.saved + innodb.failed)
                                                  : 0;
    if (!innodb.firstFailure.empty() || !myisam.firstFailure.empty())
        state.SetLabel("first failure: " + (innodb.firstFailure.empty() ? "MyISAM " + myisam.firstFailure
                                                                        : "InnoDB " + innodb.firstFailure));
}

}  // namespace

BENCHMARK(BM_ConcurrentSave)
    ->ArgsProduct({{0, 100000}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--saver") == 0) return RunSaver(argc, argv);
    // A saver that died must not end the run with SIGPIPE: the phase reports it instead.
    signal(SIGPIPE, SIG_IGN);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ProgramPath() = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The copies first: their links go before the firms' databases are dropped.
    Savers().clear();
    AllFirms().Clear();
    return 0;
}
