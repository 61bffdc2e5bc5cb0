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
struct TwynRecord;
struct TNativeDecimal;

class TwynFilterExpression {
public:
    // Parses text (raising the parser's EDatabaseError on a text it cannot read).
    TwynFilterExpression(const std::string& text, TFilterOptions options);
    // The value of the root node for the record the table's fields read now.
    Variant Evaluate(TDataSet& table) const;
    // The value as a Boolean, through the Variant's conversion. A tree that only compares
    // numeric and Boolean fields and constants, joined by and, or and not, is answered by a
    // typed form made on the first call (no Variant per node); anything that form cannot answer
    // exactly as the walk would (a null result, a currency value) goes to the walk.
    bool Accepts(TDataSet& table) const;
    // The same answer always through the walk over the nodes.
    bool AcceptsByWalk(TDataSet& table) const { return Evaluate(table).AsBoolean(); }
    // Whether Accepts has a typed form for this table (made on demand).
    bool HasTypedForm(TDataSet& table) const { return PlanFor(table); }
    // The typed form's answer read straight from a record laid out as the table's buffers (the
    // fields' direct slots, see TField::SetDirectSlot): 0 or 1, or -1 when it cannot answer as
    // Accepts would for that record made current (no typed form, a field that is not a stored
    // number with a slot of its own, a value kept elsewhere, a null result). Reads no
    // calculated or lookup field, so the record needs no calculation first.
    int AcceptsStored(TDataSet& table, const uint8_t* record) const {
        return record != nullptr && HasStoredForm(table) ? RunStored(record) : -1;
    }
    // Whether the stored form reads a float field shown as money (which it leaves to the walk).
    bool ReadsCurrencyField() const;
    // AcceptsStored once HasStoredForm said yes for the table.
    int RunStored(const uint8_t* record) const;
    // RunStored over records that lie one after another in an order (laid out as for
    // RunStored): of first[0] to first[n - 1], how many at the front it rejects; answer is what
    // it says of the record after them (1, or -1 when the dataset must decide) when there is
    // one. A filtered walk passes runs of rejected records here without a call per record.
    // prefetchBytes of each record a few places on are asked for (the walk copies the records
    // the filter accepts whole).
    // Inline: a filtered walk asks for every record it shows.
    int SkipRejectedForward(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const {
        return SkipRejectedIn<1>(first, n, prefetchBytes, answer);
    }
    // Backwards: of last[0], last[-1], ... last[1 - n].
    int SkipRejectedBackward(TwynRecord* const* last, int n, int prefetchBytes, int& answer) const {
        return SkipRejectedIn<-1>(last, n, prefetchBytes, answer);
    }
    // Of first[0] to first[n - 1], how many the stored form accepts, counted in one pass: a count
    // under the filter needs no stop at each record it accepts. It stops at the first record the
    // stored form leaves to the dataset (its index in open; n when none). -1 when the stored form
    // does not count this way (the caller goes record by record as SkipRejectedForward does).
    int CountAcceptedForward(TwynRecord* const* first, int n, int prefetchBytes, int& open) const;
    // Whether AcceptsStored can answer for this table at all.
    bool HasStoredForm(TDataSet& table) const {
        return (planTable_ == &table ? planUsable_ : PlanFor(table)) && storedUsable_;
    }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    Variant Node(TDataSet& table, uint16_t offset) const;
    Variant Constant(uint16_t offset) const;
    Variant Function(TDataSet& table, uint16_t offset) const;
    Variant List(TDataSet& table, uint16_t offset) const;
    // A comparison of a decimal field (ftBCD, ftFMTBcd) with another or with a number constant,
    // on their exact digits: -1, 0 or 1, kDecimalNull when either is null, kNoDecimalComparison
    // when the operands are not such (the Variant comparison answers).
    static constexpr int kNoDecimalComparison = 2, kDecimalNull = 3;
    int DecimalComparison(TDataSet& table, uint16_t offset) const;
    // A decimal field's value or a number constant's exact value, negated or not; false for any
    // other node.
    bool ExactOperand(TDataSet& table, uint16_t offset, TNativeDecimal& value, bool& decimalField, bool& null) const;
    uint16_t Operand(uint16_t offset, int i) const;
    const uint8_t* NodeAt(uint16_t offset, int operands) const;
    std::string LiteralText(uint16_t literal) const;
    const uint8_t* LiteralAt(uint16_t literal, size_t size) const;

    // One step of the typed form, in postfix order.
    struct Step {
        uint8_t code;
        uint8_t op;    // the comparison's operator, or how a field is read
        uint8_t kind;  // a constant's kind
        uint8_t read;  // how a fused comparison reads its field
        TField* field;
        int64_t i;
        double f;
    };
    bool PlanFor(TDataSet& table) const;
    bool Plan(TDataSet& table, uint16_t offset, int depth) const;
    // 0 or 1, or -1 when the walk must answer. Reader: how a field step reads its value.
    template <class Reader>
    int RunPlan(const Reader& read) const;

    std::vector<uint8_t> data_;
    size_t literalStart_ = 0;
    // Field nodes' fields, found by name on first use (node offset -> field).
    mutable std::vector<TField*> fields_;
    // The typed form and the table it was made for (it holds that table's fields).
    mutable const TDataSet* planTable_ = nullptr;
    mutable bool planUsable_ = false;
    enum StoredCode : uint8_t { scCompare, scAnd, scOr, scNot };
    // The typed form for records read where they lie, when the tree is comparisons of stored
    // numbers with constants joined by and, or and not (so that every value is a Boolean).
    struct StoredStep {
        uint8_t code;         // a comparison, and, or, not
        uint8_t op;           // the comparison's operator
        bool whole;           // compared as whole numbers (else as floats)
        uint8_t read;         // how the field is read (signed, unsigned, Boolean, float)
        int slot;             // the field's direct slot
        const TField* field;  // a float field's currency switch is asked on every read
        int64_t i;
        double f;
        int (*compare)(const StoredStep&, const uint8_t*);  // made for its way of reading and operator
        uint8_t inlineCode;  // the same comparison for a scan's switch (see CompareInline)
        // A float comparison as the interval of values it holds for: lo <= v <= hi, or outside
        // it when negated (NaN lies in no interval; see FloatInterval).
        bool negate;
        double lo, hi;
    };
    // ScanJoin when every comparison reads a float: intervals, no switch. Neutral: the join's
    // neutral answer (1 for and, 0 for or).
    template <int Direction, int Neutral>
    int ScanFloats(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const;
    template <int Neutral>
    int CountFloats(TwynRecord* const* first, int n, int prefetchBytes, int& open) const;
    mutable bool storedFloats_ = false;
    // The intervals in the order of the comparisons, packed for ScanFloats.
    struct FloatTest {
        int slot;
        bool negate;
        double lo, hi;
    };
    mutable std::vector<FloatTest> floatTests_;
    static int CompareInline(const StoredStep& s, const uint8_t* record);
    // SkipRejectedForward (1) and Backward (-1) for comparisons joined by and alone or by or alone.
    template <int Direction>
    int ScanJoin(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const;
    // Mixed joins: RunStored record by record.
    template <int Direction>
    int SkipRejectedOneByOne(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const;
    template <int Direction>
    int SkipRejectedIn(TwynRecord* const* first, int n, int prefetchBytes, int& answer) const {
        // A float field shown as money reads rounded: the dataset answers for every record.
        // Nothing a scan runs can switch it meanwhile, so it is asked once.
        for (const bool* money : moneySwitches_) {
            if (*money) {
                answer = -1;
                return 0;
            }
        }
        if (storedJoin_ == scCompare) return SkipRejectedOneByOne<Direction>(first, n, prefetchBytes, answer);
        if (!storedFloats_) return ScanJoin<Direction>(first, n, prefetchBytes, answer);
        return storedJoin_ == scAnd ? ScanFloats<Direction, 1>(first, n, prefetchBytes, answer)
                                    : ScanFloats<Direction, 0>(first, n, prefetchBytes, answer);
    }
    mutable bool storedUsable_ = false;
    mutable std::vector<StoredStep> stored_;
    // How the comparisons are joined: all by and, all by or, or otherwise (step by step).
    mutable uint8_t storedJoin_ = 0;
    void PlanStored() const;
    // The currency switches of the float fields it reads (a field shown as money reads rounded).
    mutable std::vector<const bool*> moneySwitches_;
    mutable int planHeight_ = 0;
    mutable std::vector<Step> plan_;
};

// Inline: a filtered walk asks it for every record it passes.
inline int TwynFilterExpression::RunStored(const uint8_t* record) const {
    // Comparisons joined by and alone (or by or alone): the first false (true) one decides, as
    // it decides the Boolean the walk computes from the same values.
    if (storedJoin_ != scCompare) {
        const int decisive = storedJoin_ == scAnd ? 0 : 1;
        for (const StoredStep& s : stored_) {
            const int r = s.compare(s, record);
            if (r != 1 - decisive) return r;  // decisive, or -1: the dataset must read a value
        }
        return 1 - decisive;
    }
    // Each step leaves a Boolean: bit n of the stack is its n-th entry.
    uint64_t stack = 0;
    int top = 0;
    for (const StoredStep& s : stored_) {
        switch (s.code) {
            case scCompare: {
                const int r = s.compare(s, record);
                if (r < 0) return -1;
                stack |= uint64_t(r) << top;
                ++top;
                break;
            }
            case scNot: stack ^= uint64_t{1} << (top - 1); break;
            default: {
                --top;
                const bool b = (stack >> top) & 1, a = (stack >> (top - 1)) & 1;
                const bool r = s.code == scAnd ? (a && b) : (a || b);
                stack &= ~(uint64_t{3} << (top - 1));
                stack |= uint64_t{r} << (top - 1);
                break;
            }
        }
    }
    return static_cast<int>(stack & 1);
}
