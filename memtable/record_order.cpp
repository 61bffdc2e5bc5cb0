// The chunked order of an index: inserting, removing and rebuilding.
#include "memtable/record_order.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// 2,048 entries a chunk: an insert into a million references moves at most half a chunk
// inside its chunk and one entry in each of the (about 250) chunks after it.
constexpr int kDefaultChunkShift = 11;
constexpr uint32_t kFirstRoom = 16;
std::atomic<int> chunkShiftOfNewOrders{kDefaultChunkShift};

// Opens a gap at offset off of a ring of size entries (one free slot behind them), moving the
// shorter side; returns the slot of the gap. first may move.
template <class T>
uint32_t OpenGap(T* a, uint32_t& first, uint32_t mask, uint32_t size, uint32_t off) {
    if (off < size - off) {
        first = (first - 1) & mask;
        for (uint32_t k = 0; k < off; ++k)
            a[(first + k) & mask] = a[(first + k + 1) & mask];
    } else {
        for (uint32_t k = size; k > off; --k)
            a[(first + k) & mask] = a[(first + k - 1) & mask];
    }
    return (first + off) & mask;
}

// Closes the entry at offset off of a ring of size entries, moving the shorter side; first may move.
template <class T>
void CloseGap(T* a, uint32_t& first, uint32_t mask, uint32_t size, uint32_t off) {
    if (off < size - 1 - off) {
        for (uint32_t k = off; k > 0; --k)
            a[(first + k) & mask] = a[(first + k - 1) & mask];
        first = (first + 1) & mask;
    } else {
        for (uint32_t k = off; k + 1 < size; ++k)
            a[(first + k) & mask] = a[(first + k + 1) & mask];
    }
}

}  // namespace

void TwynRecordOrder::SetChunkShiftOfNewOrders(int shift) {
    chunkShiftOfNewOrders.store(std::clamp(shift, 1, 20), std::memory_order_relaxed);
}

int TwynRecordOrder::ChunkShiftOfNewOrders() { return chunkShiftOfNewOrders.load(std::memory_order_relaxed); }

TwynRecordOrder::TwynRecordOrder()
    : shift_(static_cast<uint32_t>(ChunkShiftOfNewOrders())),
      chunkSize_(1 << shift_),
      chunkMask_(static_cast<uint32_t>(chunkSize_ - 1)) {}

TwynRecordOrder::Chunk TwynRecordOrder::NewChunk(uint32_t room) const {
    Chunk c;
    c.refs = std::make_unique<TwynRecord*[]>(room);
    if (hasHeads_) c.heads = std::make_unique<TwynKeyHead[]>(room);
    c.mask = room - 1;
    return c;
}

void TwynRecordOrder::EnsureRoom() {
    if (chunks_.empty()) {
        chunks_.reserve(1);
        chunks_.push_back(NewChunk(std::min<uint32_t>(kFirstRoom, static_cast<uint32_t>(chunkSize_))));
        return;
    }
    Chunk& last = chunks_.back();
    const int lastSize = ChunkSize(chunks_.size() - 1);
    if (static_cast<uint32_t>(lastSize) <= last.mask) return;
    if (chunks_.size() == 1 && last.mask + 1 < static_cast<uint32_t>(chunkSize_)) {
        // The lone first chunk grows like a vector, so that a small table holds a small order.
        Chunk bigger = NewChunk((last.mask + 1) * 2);
        for (int k = 0; k < lastSize; ++k) {
            const uint32_t from = (last.first + static_cast<uint32_t>(k)) & last.mask;
            bigger.refs[k] = last.refs[from];
            if (hasHeads_) bigger.heads[k] = last.heads[from];
        }
        last = std::move(bigger);
        return;
    }
    Chunk fresh = NewChunk(static_cast<uint32_t>(chunkSize_));
    chunks_.push_back(std::move(fresh));
}

void TwynRecordOrder::Insert(int i, TwynRecord* r, const TwynKeyHead* head) {
    if (hasHeads_ && head == nullptr) DropHeads();
    EnsureRoom();
    // Nothing below allocates: the order changes only once it cannot fail.
    const size_t last = chunks_.size() - 1;
    const size_t c = static_cast<size_t>(i) >> shift_;
    const uint32_t full = static_cast<uint32_t>(chunkSize_);
    // Each chunk after the insert's takes the last entry of the one before it at its front.
    for (size_t d = last; d > c; --d) {
        Chunk& prev = chunks_[d - 1];
        Chunk& cur = chunks_[d];
        const uint32_t from = (prev.first + full - 1) & prev.mask;
        cur.first = (cur.first - 1) & cur.mask;
        cur.refs[cur.first] = prev.refs[from];
        if (hasHeads_) cur.heads[cur.first] = prev.heads[from];
    }
    Chunk& target = chunks_[c];
    const uint32_t size = c == last ? static_cast<uint32_t>(count_ - static_cast<int>(c) * chunkSize_) : full - 1;
    const uint32_t off = static_cast<uint32_t>(i) & chunkMask_;
    uint32_t first = target.first;
    const uint32_t slot = OpenGap(target.refs.get(), first, target.mask, size, off);
    target.refs[slot] = r;
    if (hasHeads_) {
        uint32_t headsFirst = target.first;
        OpenGap(target.heads.get(), headsFirst, target.mask, size, off);
        target.heads[slot] = *head;
    }
    target.first = first;
    ++count_;
}

void TwynRecordOrder::Erase(int i) {
    const size_t last = chunks_.size() - 1;
    const size_t c = static_cast<size_t>(i) >> shift_;
    const uint32_t full = static_cast<uint32_t>(chunkSize_);
    Chunk& target = chunks_[c];
    const uint32_t size = static_cast<uint32_t>(ChunkSize(c));
    const uint32_t off = static_cast<uint32_t>(i) & chunkMask_;
    uint32_t first = target.first;
    CloseGap(target.refs.get(), first, target.mask, size, off);
    if (hasHeads_) {
        uint32_t headsFirst = target.first;
        CloseGap(target.heads.get(), headsFirst, target.mask, size, off);
    }
    target.first = first;
    // Each chunk after it gives its first entry to the back of the one before it.
    for (size_t d = c + 1; d <= last; ++d) {
        Chunk& prev = chunks_[d - 1];
        Chunk& cur = chunks_[d];
        const uint32_t to = (prev.first + full - 1) & prev.mask;
        prev.refs[to] = cur.refs[cur.first];
        if (hasHeads_) prev.heads[to] = cur.heads[cur.first];
        cur.first = (cur.first + 1) & cur.mask;
    }
    --count_;
    if (count_ == 0) {
        chunks_.clear();
    } else if (count_ == static_cast<int>(last) * chunkSize_) {
        chunks_.pop_back();
    }
}

void TwynRecordOrder::Swap(int i, int j) {
    std::swap((*this)[static_cast<size_t>(i)], (*this)[static_cast<size_t>(j)]);
    if (hasHeads_) {
        Chunk& a = chunks_[static_cast<size_t>(i) >> shift_];
        Chunk& b = chunks_[static_cast<size_t>(j) >> shift_];
        std::swap(a.heads[(a.first + (static_cast<uint32_t>(i) & chunkMask_)) & a.mask],
                  b.heads[(b.first + (static_cast<uint32_t>(j) & chunkMask_)) & b.mask]);
    }
}

void TwynRecordOrder::Clear() {
    chunks_.clear();
    count_ = 0;
    hasHeads_ = false;
}

void TwynRecordOrder::Assign(const std::vector<TwynRecord*>& refs) {
    std::vector<Chunk> made;
    const size_t n = refs.size();
    const size_t size = static_cast<size_t>(chunkSize_);
    made.reserve((n + size - 1) / size);
    hasHeads_ = false;
    for (size_t start = 0; start < n; start += size) {
        uint32_t room = static_cast<uint32_t>(size);
        if (start == 0 && n < size) {
            room = kFirstRoom;
            while (room < n)
                room *= 2;
            room = std::min(room, static_cast<uint32_t>(size));
        }
        Chunk c = NewChunk(room);
        const size_t end = std::min(n, start + size);
        std::copy(refs.begin() + static_cast<std::ptrdiff_t>(start), refs.begin() + static_cast<std::ptrdiff_t>(end),
                  c.refs.get());
        made.push_back(std::move(c));
    }
    chunks_ = std::move(made);
    count_ = static_cast<int>(n);
}

std::vector<TwynRecord*> TwynRecordOrder::ToVector() const {
    std::vector<TwynRecord*> out;
    out.reserve(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i)
        out.push_back((*this)[static_cast<size_t>(i)]);
    return out;
}

void TwynRecordOrder::DropHeads() {
    for (Chunk& c : chunks_)
        c.heads.reset();
    hasHeads_ = false;
}
