// Test set-up: the indexes made while one of these lives keep their orders in chunks of the
// given size (a power of two), so that small tables span many chunks.
#pragma once

#include "memtable/record_order.h"

class ChunkShift {
public:
    explicit ChunkShift(int shift) : saved_(TwynRecordOrder::ChunkShiftOfNewOrders()) {
        TwynRecordOrder::SetChunkShiftOfNewOrders(shift);
    }
    ~ChunkShift() { TwynRecordOrder::SetChunkShiftOfNewOrders(saved_); }
    ChunkShift(const ChunkShift&) = delete;
    ChunkShift& operator=(const ChunkShift&) = delete;

private:
    int saved_;
};
