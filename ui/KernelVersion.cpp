/*
 * Joins the first two digit pairs with a dot; with two digits or fewer the minor part stays empty,
 * so "02" gives "2.".
 */
#include "KernelVersion.h"

namespace zel::ui {

std::string formatKernelVersion(std::string_view hexDigits) {
  std::string_view major = hexDigits.substr(0, 2);
  const std::string_view minor = hexDigits.size() > 2 ? hexDigits.substr(2, 2) : std::string_view{};
  if (major.size() == 2 && major.front() == '0') {
    major.remove_prefix(1);
  }
  std::string shown;
  shown.reserve(major.size() + 1 + minor.size());
  shown.append(major).append(".").append(minor);
  return shown;
}

}  // namespace zel::ui
