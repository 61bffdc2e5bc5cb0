// The memory table's filter expression: the parser's byte tree (platform/data/exprparser.h)
// and its evaluation for one record. The table makes the record readable through its fields
// before it evaluates; the tree reads fields by name through the table and keeps the fields it
// found, so it must not outlive the table's fields (the table frees it when it closes).
// Every failure of the evaluation is EMemTableFilterError; a field the table lacks fails in
// FieldByName, a value that does not convert in the Variant's conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TField;

class TwynFilterExpression {
public:
  // Parses text (raising the parser's EDatabaseError on a text it cannot read).
  TwynFilterExpression(const std::string& text, TFilterOptions options);
  // The value of the root node for the record the table's fields read now.
  Variant Evaluate(TDataSet& table) const;
  // The value as a Boolean, through the Variant's conversion.
  bool Accepts(TDataSet& table) const { return Evaluate(table).AsBoolean(); }
  const std::vector<uint8_t>& Data() const { return data_; }

private:
  Variant Node(TDataSet& table, uint16_t offset) const;
  Variant Constant(uint16_t offset) const;
  Variant Function(TDataSet& table, uint16_t offset) const;
  Variant List(TDataSet& table, uint16_t offset) const;
  uint16_t Operand(uint16_t offset, int i) const;
  const uint8_t* NodeAt(uint16_t offset, int operands) const;
  std::string LiteralText(uint16_t literal) const;
  const uint8_t* LiteralAt(uint16_t literal, size_t size) const;

  std::vector<uint8_t> data_;
  size_t literalStart_ = 0;
  // Field nodes' fields, found by name on first use (node offset -> field).
  mutable std::vector<TField*> fields_;
};
