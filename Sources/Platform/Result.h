#pragma once

#include <expected>

// Results of operations that can fail: a value or a typed error.
template <class T, class E>
using Result = std::expected<T, E>;

template <class E>
auto failure(E error) { return std::unexpected<E>(std::move(error)); }

