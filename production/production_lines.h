// What the production window and the batch re-costing share about a production document's
// lines: the six fields both line tables start with, the line amount, and the costing of one
// consumption line from its product's stored movements; and what the production and
// cost-transfer windows share before their checks: totals brought up to the lines.
#pragma once

#include <functional>
#include <string>

#include "memtable/wyn_mem_table.h"
#include "platform/data/field.h"

// Makes Cins, Adi, Miktar, Simge, Fiyat and the calculated Tutar on `table`, in this order,
// with the line windows' formats, into the window's members.
void AddProductionLineFields(TComponent* owner, TwynMemTable* table, TStringField*& cins, TStringField*& adi,
                             TFloatField*& miktar, TStringField*& simge, TFloatField*& fiyat, TFloatField*& tutar);

// Miktar × Fiyat when the quantity is above 0.00001 and the price above 0.0001, else 0.
double ProductionLineAmount(double miktar, double fiyat);

// The cost and stock of the consumption line under the cursor of `lines`: `history` (open,
// the product's movements in date and type order) is walked with the reference rules, the
// cost rounded to 4 decimals, and the quantities of the earlier lines of the same product
// taken off the stock. The cursor ends back on the line.
struct LineCost {
    double cost = 0;
    double stock = 0;
};
LineCost CostOfLine(TDataSet& history, TwynMemTable& lines, TField* cins, TField* miktar);

// A navigator delete recomputes nothing and the totals routines skip an empty table, so a
// check that reads totals first calls this: a pending edit of `lines` is posted, then
// `recalc` runs with the cursor kept on its line, or `reset` when no line is left.
void PostAndRecalcLines(TwynMemTable& lines, const std::function<void()>& recalc, const std::function<void()>& reset);
