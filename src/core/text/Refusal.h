// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Error.h"

#include <string>
#include <utility>
#include <variant>

namespace lindrel {

// Why the program will not do what it was asked, when that is to be expected
// of the user's files (a file that will not open, a count that is too large):
// the message a user reads, and its kind. A caller for which the refusal is a
// fault throws it with raise().
struct Refusal {
    std::string message;
    Error::Kind kind = Error::Kind::Other;

    // Throws the refusal as the Error of the same message and kind.
    [[noreturn]] void raise() const { throw Error(message, kind); }
};

// What a function that may refuse returns: its value, or the refusal. True
// when it holds the value; the value of one that holds a refusal, or the
// refusal of one that holds a value, must not be taken.
template <class T> class Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Refusal refusal) : state_(std::in_place_index<1>, std::move(refusal)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const Refusal& refusal() const { return std::get<1>(state_); }

    // The value, or throws the refusal (Refusal::raise) for a caller to which
    // it is a fault.
    T take() &&
    {
        if (state_.index() != 0)
            refusal().raise();
        return std::move(std::get<0>(state_));
    }

  private:
    std::variant<T, Refusal> state_;
};

// What a function that may refuse and gives nothing back returns: nothing, or
// the refusal.
template <> class Expected<void> {
  public:
    Expected() = default;
    Expected(Refusal refusal) : refused_(true), refusal_(std::move(refusal)) {}

    explicit operator bool() const { return !refused_; }
    const Refusal& refusal() const { return refusal_; }

    // Throws the refusal (Refusal::raise) for a caller to which it is a fault.
    void take() const
    {
        if (refused_)
            refusal_.raise();
    }

  private:
    bool refused_ = false;
    Refusal refusal_;
};

} // namespace lindrel
