// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace lindrel {

// An array that one thread appends to while other threads read the part that
// has been published. Its elements live in blocks of kBlock that never move
// once written (the array never reallocates under a reader); the table of
// blocks is sized once, for `capacity` elements, when the array is made.
//
// The writer calls push() and, whenever readers may see what it wrote so far,
// publish(). Readers call published() (an acquire load) and read elements
// below the count it answered; every element below it is complete.
template <typename T> class BlockArray {
    static_assert(std::is_trivial_v<T>, "blocks are not constructed");

  public:
    static constexpr size_t kBlockBits = 16;
    static constexpr size_t kBlock = size_t(1) << kBlockBits;

    BlockArray() = default;
    explicit BlockArray(size_t capacity)
        : blockCount_(capacity / kBlock + 1), blocks_(new T*[blockCount_])
    {
    }
    BlockArray(BlockArray&& other) noexcept { *this = std::move(other); }
    BlockArray& operator=(BlockArray&& other) noexcept
    {
        blockCount_ = std::exchange(other.blockCount_, 0);
        blocks_ = std::move(other.blocks_);
        slabs_ = std::move(other.slabs_);
        slabNext_ = std::exchange(other.slabNext_, nullptr);
        slabLeft_ = std::exchange(other.slabLeft_, 0);
        next_ = std::exchange(other.next_, 0);
        fill_ = std::exchange(other.fill_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        published_.store(other.published_.exchange(0, std::memory_order_relaxed),
                         std::memory_order_relaxed);
        return *this;
    }

    // Appends one element; throws std::length_error past the capacity.
    void push(T value)
    {
        if (fill_ == end_) [[unlikely]]
            nextBlock();
        *fill_++ = value;
    }
    // Appends `count` elements at once; throws as push() does.
    void append(const T* values, size_t count)
    {
        while (count > 0) {
            if (fill_ == end_)
                nextBlock();
            const size_t n = std::min(count, size_t(end_ - fill_));
            std::copy(values, values + n, fill_);
            fill_ += n;
            values += n;
            count -= n;
        }
    }
    // Elements appended so far; for the writer only.
    size_t size() const
    {
        return next_ == 0 ? 0 : (next_ - 1) * kBlock + size_t(fill_ - blocks_[next_ - 1]);
    }
    // The writer's latest element; the array must not be empty.
    T back() const { return fill_[-1]; }
    // Makes every element appended so far visible to the readers.
    void publish() { published_.store(size(), std::memory_order_release); }
    // The number of elements a reader may read.
    size_t published() const { return published_.load(std::memory_order_acquire); }
    const T& operator[](size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

  private:
    struct FreeSlab {
        void operator()(void* p) const { std::free(p); }
    };

    void nextBlock()
    {
        if (next_ == blockCount_)
            throw std::length_error("block array full");
        if (slabLeft_ == 0)
            newSlab();
        blocks_[next_] = slabNext_;
        slabNext_ += kBlock;
        --slabLeft_;
        fill_ = blocks_[next_];
        end_ = fill_ + kBlock;
        ++next_;
    }
    // The first block stands alone, so that a short array stays small; the
    // later ones come a huge page at a time, which the system makes and maps
    // at the first touch, rather than a page fault for every 4 KiB.
    void newSlab()
    {
        constexpr size_t kHuge = size_t(2) << 20;
        constexpr size_t kBlockBytes = kBlock * sizeof(T);
        size_t bytes = kBlockBytes, align = alignof(std::max_align_t), blocks = 1;
        if (next_ > 0 && kHuge % kBlockBytes == 0) {
            bytes = align = kHuge;
            blocks = kHuge / kBlockBytes;
        }
        void* memory = std::aligned_alloc(align, bytes);
        if (!memory)
            throw std::bad_alloc();
        slabs_.emplace_back(memory);
#ifdef MADV_HUGEPAGE
        if (align == kHuge)
            ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
        slabNext_ = static_cast<T*>(memory);
        slabLeft_ = blocks;
    }

    size_t blockCount_ = 0;
    std::unique_ptr<T*[]> blocks_;                       // where each block made so far begins
    std::vector<std::unique_ptr<void, FreeSlab>> slabs_; // the memory of the blocks
    T* slabNext_ = nullptr;                              // the next block of the newest slab
    size_t slabLeft_ = 0;                                // blocks left in the newest slab
    size_t next_ = 0;                                    // blocks made so far
    T* fill_ = nullptr;                                  // where the next element goes
    T* end_ = nullptr;                                   // the end of the current block
    std::atomic<size_t> published_{0};
};

} // namespace lindrel
