/*
 * Checks that formatKernelVersion splits four hex digits into two and two around a point, dropping
 * a leading zero from the major half and keeping the minor half whole.
 */
#include "KernelVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::ui {
namespace {

struct VersionCase {
  const char* digits;
  const char* shown;
};

class KernelVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(KernelVersionTest, ShowsMajorPointMinorWithoutTheMajorLeadingZero) {
  EXPECT_EQ(formatKernelVersion(GetParam().digits), GetParam().shown);
}

// 0A0F loses one zero and gives A.0F, while 0000 keeps its last major digit and gives 0.00.
INSTANTIATE_TEST_SUITE_P(Versions, KernelVersionTest,
                         testing::Values(VersionCase{"0204", "2.04"},   // 516
                                         VersionCase{"1234", "12.34"},  // 4660
                                         VersionCase{"0A0F", "A.0F"}, VersionCase{"0000", "0.00"},
                                         VersionCase{"000A", "0.0A"}, VersionCase{"FFFF", "FF.FF"},
                                         VersionCase{"1000", "10.00"}, VersionCase{"0100", "1.00"}));

}  // namespace
}  // namespace zel::ui
