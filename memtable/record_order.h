// The order an index keeps: references to stored records (and, while the index keeps them, their
// key heads) in chunks of one power-of-two size, each chunk a ring and every chunk full but the
// last. The reference at a position is a shift, a mask and two loads away; an insert or removal
// in the middle moves entries inside one chunk and one entry per later chunk, not everything
// after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "memtable/record_store.h"
#include "memtable/sort_keys.h"

class TwynRecordOrder {
public:
    TwynRecordOrder();
    TwynRecordOrder(const TwynRecordOrder&) = delete;
    TwynRecordOrder& operator=(const TwynRecordOrder&) = delete;

    int Count() const { return count_; }

    // Positions 0 to Count() - 1 only.
    TwynRecord* operator[](size_t i) const {
        const Chunk& c = chunks_[i >> shift_];
        return c.refs[(c.first + (i & chunkMask_)) & c.mask];
    }
    // The references that lie one after another in memory from position i on (up to the end of
    // its chunk or of the chunk's ring), for a walk that reads them as a plain array: the first
    // one's address and how many there are (at least 1). Positions 0 to Count() - 1 only.
    TwynRecord* const* RunFrom(size_t i, int& length) const {
        const Chunk& c = chunks_[i >> shift_];
        const uint32_t k = static_cast<uint32_t>(i) & chunkMask_;
        const uint32_t slot = (c.first + k) & c.mask;
        // Every chunk but the last is full: the chunk's entries from i on are its size less k, or
        // the order's count less i in the last.
        length = std::min(
            {chunkSize_ - static_cast<int>(k), count_ - static_cast<int>(i), static_cast<int>(c.mask + 1 - slot)});
        return &c.refs[slot];
    }
    // The same backwards: position i's address and how many lie before it and at it (at least 1).
    TwynRecord* const* RunTo(size_t i, int& length) const {
        const Chunk& c = chunks_[i >> shift_];
        const uint32_t k = static_cast<uint32_t>(i) & chunkMask_;
        const uint32_t slot = (c.first + k) & c.mask;
        length = static_cast<int>(std::min(k, slot)) + 1;
        return &c.refs[slot];
    }
    // A reference written here keeps the head of the one it replaces: for orders without heads
    // (a sort drops them first).
    TwynRecord*& operator[](size_t i) {
        Chunk& c = chunks_[i >> shift_];
        return c.refs[(c.first + (i & chunkMask_)) & c.mask];
    }

    // While HasHeads(): the head of the reference at a position.
    const TwynKeyHead& Head(size_t i) const {
        const Chunk& c = chunks_[i >> shift_];
        return c.heads[(c.first + (i & chunkMask_)) & c.mask];
    }
    bool HasHeads() const { return hasHeads_; }

    // Inserts before position i (0 to Count()). An order that keeps heads keeps them only when
    // given the new reference's head; without one it drops them all. Positions from i on move
    // up by one. On failure (no memory) the order is as it was.
    void Insert(int i, TwynRecord* r, const TwynKeyHead* head = nullptr);
    void PushBack(TwynRecord* r) { Insert(count_, r); }
    // Removes position i (0 to Count() - 1); the positions after it move down by one.
    void Erase(int i);
    // Exchanges two references with their heads.
    void Swap(int i, int j);
    // Empties the order and drops its heads.
    void Clear();
    // The given references, in their order, without heads.
    void Assign(const std::vector<TwynRecord*>& refs);
    std::vector<TwynRecord*> ToVector() const;

    void DropHeads();
    // Gives every reference its head, headOf(position, record), in order. A failure leaves the
    // order without heads and is raised again.
    template <class HeadOf>
    void MakeHeads(HeadOf&& headOf) {
        DropHeads();
        for (Chunk& c : chunks_)
            c.heads = std::make_unique<TwynKeyHead[]>(c.mask + 1);
        hasHeads_ = true;
        try {
            int position = 0;
            for (Chunk& c : chunks_) {
                const int n = ChunkSize(static_cast<size_t>(&c - chunks_.data()));
                for (int k = 0; k < n; ++k, ++position) {
                    const uint32_t slot = (c.first + static_cast<uint32_t>(k)) & c.mask;
                    c.heads[slot] = headOf(position, c.refs[slot]);
                }
            }
        } catch (...) {
            DropHeads();
            throw;
        }
    }

    // The chunk size (as a power of two) of orders made from now on; tests make it small so that
    // a table of a few hundred records spans many chunks. 1 to 20.
    static void SetChunkShiftOfNewOrders(int shift);
    static int ChunkShiftOfNewOrders();

private:
    struct Chunk {
        std::unique_ptr<TwynRecord*[]> refs;
        std::unique_ptr<TwynKeyHead[]> heads;
        uint32_t first = 0;  // slot of the chunk's first entry
        uint32_t mask = 0;   // room - 1; room is the chunk size but for a lone first chunk still growing
    };
    int ChunkSize(size_t chunk) const {
        return chunk + 1 < chunks_.size() ? chunkSize_ : count_ - static_cast<int>(chunk) * chunkSize_;
    }
    // Makes room for one more entry at the end (a bigger lone chunk or a new last chunk).
    void EnsureRoom();
    Chunk NewChunk(uint32_t room) const;

    std::vector<Chunk> chunks_;
    int count_ = 0;
    uint32_t shift_;
    int chunkSize_;
    uint32_t chunkMask_;
    bool hasHeads_ = false;
};
