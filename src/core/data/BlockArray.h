// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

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
  public:
    static constexpr size_t kBlockBits = 16;
    static constexpr size_t kBlock = size_t(1) << kBlockBits;

    BlockArray() = default;
    explicit BlockArray(size_t capacity)
        : blockCount_(capacity / kBlock + 1), blocks_(new std::unique_ptr<T[]>[blockCount_])
    {
    }
    BlockArray(BlockArray&& other) noexcept { *this = std::move(other); }
    BlockArray& operator=(BlockArray&& other) noexcept
    {
        blockCount_ = std::exchange(other.blockCount_, 0);
        blocks_ = std::move(other.blocks_);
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
        return next_ == 0 ? 0 : (next_ - 1) * kBlock + size_t(fill_ - blocks_[next_ - 1].get());
    }
    // The writer's latest element; the array must not be empty.
    T back() const { return fill_[-1]; }
    // Makes every element appended so far visible to the readers.
    void publish() { published_.store(size(), std::memory_order_release); }
    // The number of elements a reader may read.
    size_t published() const { return published_.load(std::memory_order_acquire); }
    const T& operator[](size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

  private:
    void nextBlock()
    {
        if (next_ == blockCount_)
            throw std::length_error("block array full");
        blocks_[next_].reset(new T[kBlock]);
        fill_ = blocks_[next_].get();
        end_ = fill_ + kBlock;
        ++next_;
    }

    size_t blockCount_ = 0;
    std::unique_ptr<std::unique_ptr<T[]>[]> blocks_;
    size_t next_ = 0;   // blocks made so far
    T* fill_ = nullptr; // where the next element goes
    T* end_ = nullptr;  // the end of the current block
    std::atomic<size_t> published_{0};
};

} // namespace lindrel
