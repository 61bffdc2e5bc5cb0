// A small stream format for the tests: a header line naming the saved fields, then one line
// per record, values tab-separated with "\N" for null and \t, \n, \\ escaped.
#pragma once

#include <string>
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
  void SaveData(TwynCustomMemTable* table) override {
    int written = 0;
    table->First();
    while (!table->Eof()) {
      if (FailAfterRecords >= 0 && written == FailAfterRecords) throw EWriteError("Stream write error");
      std::string line = "R";
      for (size_t i = 0; i < SaveFields().size(); ++i) {
        if (SaveFields()[i] < 0) continue;
        TField* f = table->Fields[static_cast<int>(i)];
        line += "\t" + (f->IsNull() ? std::string("\\N") : Escape(f->AsString()));
      }
      Put(line);
      ++written;
      table->Next();
    }
  }
  void LoadDef(TwynCustomMemTable*) override {
    lines_.clear();
    header_.clear();
    std::string all;
    char buffer[4096];
    for (std::int64_t n; (n = WorkStream()->Read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      lines_.push_back(Split(all.substr(start, end - start)));
      start = end + 1;
    }
    if (!lines_.empty() && !lines_[0].empty() && lines_[0][0] == "F") {
      header_.assign(lines_[0].begin() + 1, lines_[0].end());
    }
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
    for (const auto& cells : lines_) {
      if (cells.empty() || cells[0] != "R") continue;
      table->Append();
      for (size_t i = 0; i + 1 < cells.size() && i < LoadFields().size(); ++i) {
        const int to = LoadFields()[i];
        if (to < 0) continue;
        TField* f = table->Fields[to];
        if (cells[i + 1] == "\\N") f->Clear();
        else f->SetAsString(cells[i + 1]);
      }
      table->Post();
    }
  }

private:
  void Put(const std::string& line) { WorkStream()->WriteString(line + "\n"); }
  static std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\t') out += "\\t";
      else if (c == '\n') out += "\\n";
      else if (c == '\\') out += "\\\\";
      else out += c;
    }
    return out;
  }
  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        cells.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] != 'N') {
        const char next = line[++i];
        cells.back() += next == 't' ? '\t' : (next == 'n' ? '\n' : next);
      } else {
        cells.back() += line[i];
      }
    }
    return cells;
  }
  std::vector<std::vector<std::string>> lines_;
  std::vector<std::string> header_;
};
