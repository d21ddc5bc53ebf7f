// A value or a one-line error: GCC 12 in C++20 has no std::expected.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vantorel {

struct Error {
    std::string message;
};

template <typename T> class Result {
  public:
    // Both constructors are implicit, so a function returning Result<T> can return a plain T or
    // makeError(...) as it stands.
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    // Alternative 0 is the value, so ok() is true exactly when a T is held.
    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // On a failure std::get throws std::bad_variant_access, so check ok() first.
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Throws std::bad_variant_access when the result holds a value.
    const std::string& error() const { return std::get<1>(data_).message; }

  private:
    std::variant<T, Error> data_;
};

// Success carries nothing; failure carries its message.
template <> class Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // Call only when ok() is false, because a success holds no message.
    const std::string& error() const { return *error_; }

  private:
    std::optional<std::string> error_;
};

inline Error makeError(std::string message) { return Error{std::move(message)}; }

} // namespace vantorel
