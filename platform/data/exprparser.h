// TExprParser: reads a dataset's filter text into an expression tree, a block of bytes that a
// dataset walks for each record.
//
// The block: a 10-byte header of five 16-bit words (0: format version 1, 1: block size,
// 2: node count, 3: size of the node area, 4: start of the literal area, from the block's
// start); the nodes from byte 10; then the literal area (names and constant values).
// A node: class (int32, low byte read), operator (int32, low byte read), then 16-bit operands.
// An operand naming a node is its byte offset counted from byte 10; one naming a literal is a
// byte offset counted from the literal area's start. The first node (byte 10) is the root.
//   unary    (1):  [operand node]
//   binary   (2):  [left node, right node]
//   compare  (3):  [case-insensitive flag, partial length, left node, right node]
//   field    (4):  [0, name literal]
//   constant (5):  [type (TFieldType ordinal), value size, value literal]
//   function (10): [name literal, argument node or kExprNoNode]
//   list     (11): [element node, next list node or kExprNoNode]
// Constant values: ftString zero-terminated UTF-8, ftInteger int32, ftSmallint int16,
// ftFloat double, ftBoolean int16 (0 false), all little-endian; ftFMTBcd the 34-byte decimal
// form (decimal_native.h) of a number that has more digits than its double holds.
//
// The syntax: comparisons (= <> < > <= >=), and, or, not, + - * / mod, unary minus,
// parentheses, like, in (list), is [not] null (also "= null", "<> null"), upper(), lower(),
// other functions by name with arguments separated by commas; field names as words or in
// [brackets]; texts in single quotes ('' inside is one quote); numbers; true and false.
// A comparison of a field with a text constant becomes a compare node when the options ask
// for case-insensitivity or the text ends in "*" and partial comparing is on.
// Failures are EDatabaseError with the class library's messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/dbtypes.h"

enum TExprNodeClass : uint8_t {
    nodeUNARY = 1,
    nodeBINARY = 2,
    nodeCOMPARE = 3,
    nodeFIELD = 4,
    nodeCONST = 5,
    nodeFUNC = 10,
    nodeLISTELEM = 11,
};

enum TExprOperator : uint8_t {
    coISBLANK = 1,
    coNOTBLANK = 2,
    coEQ = 3,
    coNE = 4,
    coGT = 5,
    coLT = 6,
    coGE = 7,
    coLE = 8,
    coNOT = 9,
    coAND = 10,
    coOR = 11,
    coFIELD2 = 13,
    coCONST2 = 14,
    coMINUS = 15,
    coADD = 16,
    coSUB = 17,
    coMUL = 18,
    coDIV = 19,
    coMOD = 20,
    coREM = 21,
    coLIKE = 30,
    coIN = 31,
    coUPPER = 33,
    coLOWER = 34,
    coFUNC2 = 35,
    coLISTELEM2 = 36,
};

constexpr uint16_t kExprNoNode = 0xFFFF;
constexpr int kExprHeaderSize = 10;

class TExprParser {
public:
    TExprParser(const std::string& text, TFilterOptions options);
    const std::vector<uint8_t>& FilterData() const { return data_; }
    int DataSize() const { return static_cast<int>(data_.size()); }

private:
    std::vector<uint8_t> data_;
};
