// A small stream format for the tests: a header line naming the saved fields, then one line
// per record, values tab-separated with "\N" for null and \t, \n, \\ escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memtable/wyn_mem_table.h"

class TestTextFormat : public TwynCustomStreamFormat {
public:
    using TwynCustomStreamFormat::TwynCustomStreamFormat;
    // Fails the save with a write error after this many records (negative: never).
    int FailAfterRecords = -1;

    void SaveDef(TwynCustomMemTable* table) override {
        std::string line = "F";
        for (size_t i = 0; i < SaveFields().size(); ++i) {
            if (SaveFields()[i] >= 0) line += "\t" + table->Fields[static_cast<int>(i)]->FieldName();
        }
        Put(line);
    }
    // Lines gather in one buffer written in large blocks; a failure first writes the records
    // completed before it, so the stream holds what record-by-record writing would have left.
    void SaveData(TwynCustomMemTable* table) override {
        std::vector<TField*> saved;
        for (size_t i = 0; i < SaveFields().size(); ++i) {
            if (SaveFields()[i] >= 0) saved.push_back(table->Fields[static_cast<int>(i)]);
        }
        std::string out;
        out.reserve(kBlock + 4096);
        std::string value;
        int written = 0;
        try {
            table->First();
            while (!table->Eof()) {
                if (FailAfterRecords >= 0 && written == FailAfterRecords) throw EWriteError("Stream write error");
                const size_t lineStart = out.size();
                try {
                    out += 'R';
                    for (TField* f : saved) {
                        out += '\t';
                        if (f->IsNull()) {
                            out += "\\N";
                        } else {
                            value = f->AsString();
                            AppendEscaped(out, value);
                        }
                    }
                } catch (...) {
                    out.resize(lineStart);
                    throw;
                }
                out += '\n';
                if (out.size() >= kBlock) Flush(out);
                ++written;
                table->Next();
            }
        } catch (...) {
            Flush(out);
            throw;
        }
        Flush(out);
    }
    // Keeps the stream's bytes; LoadData cuts them into lines and cells.
    void LoadDef(TwynCustomMemTable*) override {
        all_.clear();
        header_.clear();
        char buffer[65536];
        for (std::int64_t n; (n = WorkStream()->Read(buffer, sizeof buffer)) > 0;)
            all_.append(buffer, static_cast<size_t>(n));
        if (all_.empty()) return;
        const size_t end = all_.find('\n');
        const std::string_view first(all_.data(), end == std::string::npos ? all_.size() : end);
        std::vector<std::string> cells;
        const size_t count = Split(first, cells);
        if (count > 0 && cells[0] == "F")
            header_.assign(cells.begin() + 1, cells.begin() + static_cast<std::ptrdiff_t>(count));
    }
    void DetermineLoadFieldIDs(TwynCustomMemTable* table, std::vector<std::string>& ids,
                               TwynDetermineLoadFieldsSituation situation) override {
        if (situation == dlfBeforeLoad) return TwynCustomStreamFormat::DetermineLoadFieldIDs(table, ids, situation);
        ids = header_;
    }
    void DetermineLoadFieldIndex(TwynCustomMemTable* table, const std::string& id, int, int, int& fieldIndex,
                                 TwynDetermineLoadFieldsSituation) override {
        if (TField* f = table->FindField(id)) fieldIndex = f->Index();
    }
    void LoadData(TwynCustomMemTable* table) override {
        if (!table->Active()) table->Open();
        std::vector<std::string> cells;
        for (size_t start = 0; start < all_.size();) {
            size_t end = all_.find('\n', start);
            if (end == std::string::npos) end = all_.size();
            const std::string_view line(all_.data() + start, end - start);
            start = end + 1;
            const size_t count = Split(line, cells);
            if (cells[0] != "R") continue;
            BeginLoadedRecord(table);
            for (size_t i = 0; i + 1 < count && i < LoadFields().size(); ++i) {
                const int to = LoadFields()[i];
                if (to < 0) continue;
                TField* f = table->Fields[to];
                if (cells[i + 1] == "\\N")
                    f->Clear();
                else
                    f->SetAsString(cells[i + 1]);
            }
            PostLoadedRecord(table);
        }
        FinishLoadedRecords(table);
    }

private:
    static constexpr size_t kBlock = 1 << 16;
    void Put(const std::string& line) { WorkStream()->WriteString(line + "\n"); }
    void Flush(std::string& out) {
        if (!out.empty()) WorkStream()->WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
        out.clear();
    }
    static void AppendEscaped(std::string& out, const std::string& s) {
        size_t from = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c != '\t' && c != '\n' && c != '\\') continue;
            out.append(s, from, i - from);
            out += c == '\t' ? "\\t" : (c == '\n' ? "\\n" : "\\\\");
            from = i + 1;
        }
        out.append(s, from, std::string::npos);
    }
    // Cuts a line into cells, unescaping \t, \n and \\ (a "\N" stays as written); reuses the
    // cells' room from line to line. Returns the number of cells. A cell without a backslash is
    // taken whole; from a backslash on it is read byte by byte, since an escaped tab belongs to
    // the cell.
    static size_t Split(std::string_view line, std::vector<std::string>& cells) {
        size_t count = 0;
        const char* p = line.data();
        const char* const end = p + line.size();
        for (;;) {
            if (cells.size() <= count) cells.emplace_back();
            std::string& cell = cells[count++];
            // Cells are a few bytes long: one pass to the tab or a backslash costs less than memchr.
            const char* q = p;
            while (q < end && *q != '\t' && *q != '\\')
                ++q;
            const char* tab = q;
            if (q < end && *q == '\\') {
                cell.assign(p, static_cast<size_t>(q - p));
                while (q < end && *q != '\t') {
                    if (*q == '\\' && q + 1 < end && q[1] != 'N') {
                        const char next = q[1];
                        cell += next == 't' ? '\t' : (next == 'n' ? '\n' : next);
                        q += 2;
                    } else {
                        cell += *q++;
                    }
                }
                tab = q;
            } else {
                cell.assign(p, static_cast<size_t>(q - p));
            }
            if (tab >= end) return count;
            p = tab + 1;
        }
    }
    std::string all_;
    std::vector<std::string> header_;
};
