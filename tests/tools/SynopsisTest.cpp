// The synopsis of a tool, written from its option table: the forms it makes of a table, and
// that zelcall's names every option it has.
#include "cli/ToolDoc.h"
#include "tools/zelcall/ZelcallOptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zel::cli::OptionDoc;
using zel::cli::ValueKind;

TEST(Synopsis, FormsFromATable) {
  const OptionDoc options[] = {
      {"alpha", 'a', "VALUE", ValueKind::Text, "", {}},
      {"bee", 0, "", ValueKind::None, "", {}},
      {"list", 'l', "", ValueKind::None, "", zel::cli::ownForm("[X]")},
      {"help", 'h', "", ValueKind::None, "", zel::cli::ownForm()},
      {"show", 0, "NAME", ValueKind::Text, "", zel::cli::ownForm()},
      {"cee", 'c', "", ValueKind::None, "", {}},
      {"version", 0, "", ValueKind::None, "", zel::cli::ownForm()},
  };
  // The main form by short names in table order, then the forms of their own by long names,
  // those that take nothing last and on one line.
  EXPECT_EQ(
      zel::cli::synopsisForms(options, "FILE..."),
      (std::vector<std::string>{"[-a VALUE] [--bee] [-c] FILE...", "--list [X]", "--show NAME", "--help | --version"}));
  EXPECT_EQ(zel::cli::synopsisForms(std::span(options, 2), ""), std::vector<std::string>{"[-a VALUE] [--bee]"});
}

// Every option of zelcall's table is in the synopsis --help and a usage error show, with its
// value where it takes one.
TEST(Synopsis, ZelcallNamesEveryOption) {
  const std::string usage = zel::cli::usageSynopsis(zel::zelcall::toolDoc());
  ASSERT_FALSE(zel::zelcall::optionDocs().empty());
  for (const OptionDoc& o : zel::zelcall::optionDocs()) {
    SCOPED_TRACE(std::string(o.longName));
    std::string names = "--" + std::string(o.longName);
    if (o.shortName != 0) names += std::string("|-") + o.shortName;
    const std::string value = o.valueName.empty() ? "" : " " + std::string(o.valueName);
    EXPECT_TRUE(std::regex_search(usage, std::regex("(^|[ \\[])(" + names + ")" + value + "($|[ \\]\\n])"))) << usage;
  }
}

}  // namespace
