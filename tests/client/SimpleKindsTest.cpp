// The table of simple kinds against what reads it: the descriptors a declared value gets, the
// C++ type a row dispatches to, and the variant alternatives that must each have a wire form.
#include "client/types/SimpleKinds.h"
#include "client/types/TypeInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A row dispatches to the C++ type whose descriptor is that row: a wrong row index or type
// in the dispatch would send values down another kind's reading and writing.
TEST(SimpleKinds, EachDeclaredRowDispatchesToTheTypeItDescribes) {
  int declared = 0;
  for (const zel::SimpleKind& row : zel::kSimpleKinds) {
    if (!row.kind) continue;
    ++declared;
    bool called = false;
    ASSERT_TRUE(zel::withSimpleValue(row, [&]<class V>() {
      using Slot = typename zel::SimpleSlot<V>::Type;
      called = true;
      if constexpr (zel::simpleRowOfSlot<Slot>().has_value()) {
        const zel::TypeInfo& type = zel::typeOf<Slot>();
        EXPECT_EQ(type.kind, *row.kind) << row.xmlName;
        EXPECT_EQ(type.xmlName, row.xmlName);
        EXPECT_EQ(type.xmlNamespace, zel::kXsdNamespace);
        EXPECT_EQ(zel::simpleKind(type.kind), &row);
      } else {
        ADD_FAILURE() << row.xmlName << ": a declared row whose C++ type has no descriptor";
      }
    }));
    EXPECT_TRUE(called) << row.xmlName;
  }
  EXPECT_EQ(declared, 12);  // Bool .. DateTime: every kind but Enum, Record, List and Variant
}

// Every value a variant can send has a row (its XML type name); the rest have none.
TEST(SimpleKinds, EveryVariantAlternativeWithAWireFormHasARow) {
  using K = zel::Variant::Kind;
  const std::set<K> without{K::Unassigned, K::Null, K::Array, K::ErrorCode};
  for (std::size_t i = 0; i < std::variant_size_v<zel::Variant::Storage>; ++i) {
    const auto held = static_cast<K>(i);
    const zel::SimpleKind* row = zel::simpleKind(held);
    if (without.contains(held)) {
      EXPECT_EQ(row, nullptr) << i;
    } else {
      ASSERT_NE(row, nullptr) << i;
      EXPECT_EQ(row->held, held);
      // What a variant of that name reads back as has a row of its own.
      ASSERT_NE(zel::simpleKind(row->readAs), nullptr) << row->xmlName;
    }
  }
}

// A name stands for the first row that carries it: "double" reads as a double, never as a
// currency amount, which travels under that name too.
TEST(SimpleKinds, ANameFindsTheFirstRowWithIt) {
  const zel::SimpleKind* byName = zel::simpleKind(std::string_view("double"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->held, zel::Variant::Kind::Float64);
  EXPECT_EQ(zel::simpleKind(zel::Variant::Kind::Currency)->xmlName, "double");
  EXPECT_EQ(zel::simpleKind(std::string_view("anyType")), nullptr);
  EXPECT_EQ(zel::simpleKind(zel::Kind::Record), nullptr);
}

}  // namespace
