// The dataset and a grid's window against a plain vector model, over a long random sequence
// of appends, inserts, edits, deletes and moves; compared after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/data/datasource.h"
#include "tests/data/test_dataset.h"

namespace {

// Reference model of the table: codes holds each row's Kod value in table order and cur is the
// index of the current row, -1 until a row exists. Each step changes the model the way the test
// expects the dataset to change.
struct Model {
    std::vector<std::string> codes;
    int cur = -1;
};

// Runs the walk twice, with a one-row window and with a four-row window. The window checks then
// cover a grid that holds only the active record and one that keeps neighbouring rows fetched.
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
        // The seed depends on the buffer count, so the two passes draw different sequences while
        // each pass repeats exactly. The step number in SCOPED_TRACE is then enough to reproduce a
        // failure.
        std::mt19937 rng(20991231u + static_cast<unsigned>(bufferCount));
        int serial = 0;
        // Each new code is unique (R0, R1, ...), so comparing a row tells which record stands
        // there, even after edits.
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
                    // Insert goes in front of the current row. With R0,R1,R2 and cur 1, the new
                    // code lands at index 1 and R1 moves to 2. On an empty table cur is -1, so the
                    // new row becomes index 0.
                    int at = size == 0 ? 0 : m.cur;
                    m.codes.insert(m.codes.begin() + at, code);
                    m.cur = at;
                    break;
                }
                case 2: {
                    what = "edit";
                    // On an empty table the step leaves both the dataset and the model untouched,
                    // because the break comes before any dataset call.
                    if (size == 0) break;
                    std::string code = fresh();
                    t.table->Edit();
                    t.kod->SetAsString(code);
                    // Half of the edits are left for the next move to post.
                    if (rng() % 2 == 0) t.table->Post();
                    // The model changes at once even when Post is deferred, because the field
                    // already reads the new code and the assertions below compare against it.
                    m.codes[static_cast<size_t>(m.cur)] = code;
                    break;
                }
                case 3: {
                    what = "delete";
                    if (size == 0 || size < 6) break;  // keep the table from emptying often
                    t.table->Delete();
                    m.codes.erase(m.codes.begin() + m.cur);
                    // After the erase the same index names the following row. Deleting the last
                    // row moves cur back one: 6 rows with cur 5 become 5 rows with cur 4.
                    if (m.cur >= static_cast<int>(m.codes.size())) m.cur = static_cast<int>(m.codes.size()) - 1;
                    break;
                }
                case 4:
                    what = "next";
                    t.table->Next();
                    // The model stops at the last row, just as Next leaves the dataset on the last
                    // record instead of moving past it.
                    if (m.cur < size - 1) ++m.cur;
                    break;
                case 5:
                    what = "prior";
                    t.table->Prior();
                    if (m.cur > 0) --m.cur;
                    break;
                case 6: {
                    // distance is in -5..5, and the model clamps cur+distance into 0..size-1. For
                    // example, cur 2 of 4 rows with +5 gives 3.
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
            // The trace names the step, the operation and the window size, so a failing assertion
            // shows which draw broke it.
            SCOPED_TRACE("step " + std::to_string(step) + " " + what + " buffers " + std::to_string(bufferCount));
            int n = static_cast<int>(m.codes.size());
            ASSERT_EQ(t.table->RecordCount(), n);
            if (n == 0) continue;
            ASSERT_EQ(t.kod->AsString(), m.codes[static_cast<size_t>(m.cur)]);
            // An edit left unposted keeps the dataset out of dsBrowse, so the record number is
            // compared only in browse state.
            if (t.table->State() == dsBrowse) {
                // RecNo is 1-based while cur is 0-based.
                ASSERT_EQ(t.table->RecNo(), m.cur + 1);
            }
            std::vector<std::string> rows = grid.Rows();
            // The window holds min(bufferCount, n) rows: with four buffers and two records it
            // shows two.
            ASSERT_EQ(static_cast<int>(rows.size()), std::min(bufferCount, n));
            // ActiveRecord is the active row's index inside the window, so the first window row
            // sits at model index cur minus that. With cur 7, ActiveRecord 2 and four buffers,
            // model rows 5..8 are compared.
            int first = m.cur - grid.ActiveRecord();
            ASSERT_GE(first, 0);
            ASSERT_LE(first + static_cast<int>(rows.size()), n);
            for (size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i], m.codes[static_cast<size_t>(first) + i]) << "window row " << i;
        }
        // Settles any edit still pending from the last step before the whole table is compared
        // with the model.
        t.table->CheckBrowseMode();
        EXPECT_EQ(t.Codes(), m.codes);
        // Detaches the window from the source before this pass's objects are destroyed.
        grid.SetDataSource(nullptr);
    }
}

}  // namespace

namespace {

// The same walk with OnFilterRecord hiding the codes that begin with "H"; an edit may hide the
// current record, which then leaves the visible rows at the post.
TEST(DatasetAgainstModel, FilteredRowsStayInStepWithTheModel) {
    LineTable t;
    TDataSource source(t.form.get());
    source.SetDataSet(t.table);
    WindowReader grid(t.kod);
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    t.table->Open();
    // rfind('H', 0) returns 0 exactly when the code begins with H, so only such codes are
    // rejected.
    t.table->SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = t.kod->AsString().rfind('H', 0) != 0; });
    t.table->SetFiltered(true);
    std::vector<std::string> all;  // every stored row, in order
    int cur = -1;                  // index into `all` of the current (visible) row
    auto visible = [&](int i) { return all[static_cast<size_t>(i)][0] != 'H'; };
    // Lists the indexes into all of the rows the filter shows, in order. The dataset's RecNo is a
    // 1-based position in this list.
    auto visibleIndexes = [&] {
        std::vector<int> v;
        for (int i = 0; i < static_cast<int>(all.size()); ++i)
            if (visible(i)) v.push_back(i);
        return v;
    };
    // Where the cursor lands when the row at `from` (or the gap there) is not visible.
    auto settle = [&](int from) {
        // Looks forward from from, then falls back to the last visible row. With all = V0,H1,H2
        // and from 1 the result is 0; with no visible row it is -1.
        for (int i = from; i < static_cast<int>(all.size()); ++i)
            if (visible(i)) return i;
        for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
            if (visible(i)) return i;
        return -1;
    };
    std::mt19937 rng(77u);
    int serial = 0;
    for (int step = 0; step < 2000; ++step) {
        std::vector<int> vis = visibleIndexes();
        // pos is cur's place among the visible rows. When cur is -1 or hidden, find reaches the
        // end and pos equals vis.size().
        int pos = static_cast<int>(std::find(vis.begin(), vis.end(), cur) - vis.begin());
        std::string what;
        switch (rng() % 7) {
            case 0: {
                what = "append";
                // A quarter of the appends make a hidden H row. settle then leaves cur on the last
                // visible row, not on the new hidden one.
                std::string code = (rng() % 4 == 0 ? "H" : "V") + std::to_string(serial++);
                t.table->Append();
                t.kod->SetAsString(code);
                t.table->Post();
                all.push_back(code);
                cur = settle(static_cast<int>(all.size()) - 1);
                break;
            }
            case 1: {
                what = "insert";
                // Inserted codes are always visible, so the new row at the cursor position becomes
                // current.
                std::string code = "V" + std::to_string(serial++);
                t.table->Insert();
                t.kod->SetAsString(code);
                t.table->Post();
                int at = cur < 0 ? 0 : cur;
                all.insert(all.begin() + at, code);
                cur = at;
                break;
            }
            case 2: {
                what = "edit";
                if (cur < 0) break;
                // A third of the edits turn the row into an H code, which hides it after the post.
                // settle moves cur to the next visible row, or to the last one if none follows.
                std::string code = (rng() % 3 == 0 ? "H" : "V") + std::to_string(serial++);
                t.table->Edit();
                t.kod->SetAsString(code);
                t.table->Post();
                all[static_cast<size_t>(cur)] = code;
                cur = settle(cur);
                break;
            }
            case 3: {
                what = "delete";
                // Deletes run only with at least five visible rows, so cur names a visible row
                // here.
                if (vis.size() < 5) break;
                t.table->Delete();
                all.erase(all.begin() + cur);
                // After the erase the row now at cur's index becomes current if it is visible;
                // otherwise settle searches as above.
                cur = settle(cur);
                break;
            }
            case 4:
                what = "next";
                t.table->Next();
                if (pos + 1 < static_cast<int>(vis.size())) cur = vis[static_cast<size_t>(pos + 1)];
                break;
            case 5:
                what = "prior";
                t.table->Prior();
                if (pos > 0) cur = vis[static_cast<size_t>(pos - 1)];
                break;
            default:
                what = "first";
                t.table->First();
                // First lands on the first visible row, or leaves no current row when none is
                // visible.
                cur = vis.empty() ? -1 : vis.front();
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + " " + what);
        vis = visibleIndexes();
        // RecordCount counts only the rows the filter accepts.
        ASSERT_EQ(t.table->RecordCount(), static_cast<int>(vis.size()));
        if (vis.empty()) {
            ASSERT_TRUE(t.table->IsEmpty());
            continue;
        }
        ASSERT_EQ(t.kod->AsString(), all[static_cast<size_t>(cur)]);
        pos = static_cast<int>(std::find(vis.begin(), vis.end(), cur) - vis.begin());
        // RecNo is a position among the visible rows, not among all stored rows.
        ASSERT_EQ(t.table->RecNo(), pos + 1);
        std::vector<std::string> rows = grid.Rows();
        ASSERT_EQ(rows.size(), std::min<size_t>(3, vis.size()));
        // first is a position in vis, so window row i maps through vis to a stored row.
        int first = pos - grid.ActiveRecord();
        ASSERT_GE(first, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i], all[static_cast<size_t>(vis[static_cast<size_t>(first) + i])]) << "window row " << i;
    }
    grid.SetDataSource(nullptr);
}

}  // namespace
