// The dataset and a grid's window against a plain vector model, over a long random sequence
// of appends, inserts, edits, deletes and moves; compared after every step.
#include <gtest/gtest.h>

#include <random>

#include "platform/data/datasource.h"
#include "tests/data/test_dataset.h"

namespace {

class WindowReader : public TDataLink {
public:
    explicit WindowReader(TField* field) : field_(field) {}
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        int saved = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            rows.push_back(field_->AsString());
        }
        SetActiveRecord(saved);
        return rows;
    }

private:
    TField* field_;
};

struct Model {
    std::vector<std::string> codes;
    int cur = -1;
};

TEST(DatasetAgainstModel, RandomOperationsKeepDatasetAndWindowInStep) {
    for (int bufferCount : {1, 4}) {
        LineTable t;
        TDataSource source(t.form.get());
        source.SetDataSet(t.table);
        WindowReader grid(t.kod);
        grid.SetBufferCount(bufferCount);
        grid.SetDataSource(&source);
        t.table->Open();
        Model m;
        std::mt19937 rng(20991231u + static_cast<unsigned>(bufferCount));
        int serial = 0;
        auto fresh = [&] { return "R" + std::to_string(serial++); };
        for (int step = 0; step < 3000; ++step) {
            int size = static_cast<int>(m.codes.size());
            std::string what;
            switch (rng() % 9) {
                case 0: {
                    what = "append";
                    std::string code = fresh();
                    t.table->Append();
                    t.kod->SetAsString(code);
                    t.table->Post();
                    m.codes.push_back(code);
                    m.cur = static_cast<int>(m.codes.size()) - 1;
                    break;
                }
                case 1: {
                    what = "insert";
                    std::string code = fresh();
                    t.table->Insert();
                    t.kod->SetAsString(code);
                    t.table->Post();
                    int at = size == 0 ? 0 : m.cur;
                    m.codes.insert(m.codes.begin() + at, code);
                    m.cur = at;
                    break;
                }
                case 2: {
                    what = "edit";
                    if (size == 0) break;
                    std::string code = fresh();
                    t.table->Edit();
                    t.kod->SetAsString(code);
                    // Half of the edits are left for the next move to post.
                    if (rng() % 2 == 0) t.table->Post();
                    m.codes[static_cast<size_t>(m.cur)] = code;
                    break;
                }
                case 3: {
                    what = "delete";
                    if (size == 0 || size < 6) break;  // keep the table from emptying often
                    t.table->Delete();
                    m.codes.erase(m.codes.begin() + m.cur);
                    if (m.cur >= static_cast<int>(m.codes.size())) m.cur = static_cast<int>(m.codes.size()) - 1;
                    break;
                }
                case 4:
                    what = "next";
                    t.table->Next();
                    if (m.cur < size - 1) ++m.cur;
                    break;
                case 5:
                    what = "prior";
                    t.table->Prior();
                    if (m.cur > 0) --m.cur;
                    break;
                case 6: {
                    int distance = static_cast<int>(rng() % 11) - 5;
                    what = "moveby " + std::to_string(distance);
                    t.table->MoveBy(distance);
                    if (size > 0) m.cur = std::clamp(m.cur + distance, 0, size - 1);
                    break;
                }
                case 7:
                    what = "first";
                    t.table->First();
                    if (size > 0) m.cur = 0;
                    break;
                default:
                    what = "last";
                    t.table->Last();
                    if (size > 0) m.cur = size - 1;
                    break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + " " + what + " buffers " + std::to_string(bufferCount));
            int n = static_cast<int>(m.codes.size());
            ASSERT_EQ(t.table->RecordCount(), n);
            if (n == 0) continue;
            ASSERT_EQ(t.kod->AsString(), m.codes[static_cast<size_t>(m.cur)]);
            if (t.table->State() == dsBrowse) {
                ASSERT_EQ(t.table->RecNo(), m.cur + 1);
            }
            std::vector<std::string> rows = grid.Rows();
            ASSERT_EQ(static_cast<int>(rows.size()), std::min(bufferCount, n));
            int first = m.cur - grid.ActiveRecord();
            ASSERT_GE(first, 0);
            ASSERT_LE(first + static_cast<int>(rows.size()), n);
            for (size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i], m.codes[static_cast<size_t>(first) + i]) << "window row " << i;
        }
        t.table->CheckBrowseMode();
        EXPECT_EQ(t.Codes(), m.codes);
        grid.SetDataSource(nullptr);
    }
}

}  // namespace
