// A value of any simple kind, typed on the wire by what it holds.
#pragma once

#include "DateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace zel {

class Variant {
 public:
  struct Null {
    friend bool operator==(Null, Null) noexcept { return true; }
  };
  // A fixed-point amount in units of 1/10000, written as a double.
  struct Currency {
    std::int64_t scaled = 0;
    friend bool operator==(Currency, Currency) noexcept = default;
  };
  // A kind no wire form exists for (an error code); sending it fails before anything is sent.
  struct ErrorCode {
    std::int32_t code = 0;
    friend bool operator==(ErrorCode, ErrorCode) noexcept = default;
  };
  using Bytes = std::vector<std::uint8_t>;
  using Array = std::vector<Variant>;

  // The order of the alternatives is the order of Kind; the assertions after the class hold it.
  using Storage = std::variant<std::monostate, Null, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                               std::int32_t, std::uint32_t, std::int64_t, float, double, Currency, bool, DateTime,
                               std::string, Bytes, Array, ErrorCode>;
  enum class Kind : std::uint8_t {
    Unassigned,
    Null,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    Float32,
    Float64,
    Currency,
    Boolean,
    DateTime,
    String,
    Bytes,
    Array,
    ErrorCode
  };

  Variant() = default;
  template <class T>
  requires std::is_constructible_v<Storage, T&&> Variant(T&& v)
      : value_(std::forward<T>(v)) {}                 // NOLINT(google-explicit-constructor): values convert
  Variant(const char* s) : value_(std::string(s)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
  [[nodiscard]] bool isEmpty() const noexcept { return kind() == Kind::Unassigned || kind() == Kind::Null; }
  [[nodiscard]] const Storage& storage() const noexcept { return value_; }
  template <class T>
  [[nodiscard]] const T* get() const noexcept {
    return std::get_if<T>(&value_);
  }

  friend bool operator==(const Variant& a, const Variant& b) noexcept { return a.value_ == b.value_; }

 private:
  Storage value_;
};

// kind() is the index of the alternative held: each kind names the alternative at its index.
template <Variant::Kind K>
using VariantAlternative = std::variant_alternative_t<static_cast<std::size_t>(K), Variant::Storage>;
static_assert(std::variant_size_v<Variant::Storage> == static_cast<std::size_t>(Variant::Kind::ErrorCode) + 1);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Unassigned>, std::monostate>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Null>, Variant::Null>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Int8>, std::int8_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::UInt8>, std::uint8_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Int16>, std::int16_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::UInt16>, std::uint16_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Int32>, std::int32_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::UInt32>, std::uint32_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Int64>, std::int64_t>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Float32>, float>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Float64>, double>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Currency>, Variant::Currency>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Boolean>, bool>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::DateTime>, DateTime>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::String>, std::string>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Bytes>, Variant::Bytes>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::Array>, Variant::Array>);
static_assert(std::is_same_v<VariantAlternative<Variant::Kind::ErrorCode>, Variant::ErrorCode>);

}  // namespace zel
