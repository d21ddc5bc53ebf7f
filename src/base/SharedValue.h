// An immutable container value shared by its copies: a copy costs one
// reference count, never the text it holds, and equality looks at identity
// before contents. Server arguments and environments can hold megabytes and
// travel through lists, views and drafts on the main thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

namespace vantorel {

template <class T> class SharedValue {
  public:
    using value_type = typename T::value_type;
    using const_iterator = typename T::const_iterator;
    using iterator = const_iterator;
    using size_type = typename T::size_type;

    SharedValue() : value_(none()) {}
    SharedValue(T value)
        : value_(value.empty() ? none() : std::make_shared<const T>(std::move(value))) {}
    SharedValue(std::initializer_list<value_type> items) : SharedValue(T(items)) {}

    const T& get() const { return *value_; }
    operator const T&() const { return *value_; }

    const_iterator begin() const { return value_->begin(); }
    const_iterator end() const { return value_->end(); }
    size_type size() const { return value_->size(); }
    bool empty() const { return value_->empty(); }

    // Whether both are the very same value, not merely equal ones.
    bool sharesWith(const SharedValue& other) const { return value_ == other.value_; }

    friend bool operator==(const SharedValue& a, const SharedValue& b) {
        return a.value_ == b.value_ || *a.value_ == *b.value_;
    }
    friend bool operator==(const SharedValue& a, const T& b) { return *a.value_ == b; }

  private:
    // Every empty value is the same one, so default entries allocate nothing.
    static const std::shared_ptr<const T>& none() {
        static const std::shared_ptr<const T> value = std::make_shared<const T>();
        return value;
    }

    std::shared_ptr<const T> value_;
};

} // namespace vantorel
