/*
 * Works out whether a test that needs the PHP peer runs, skips or fails. The conditions are tried
 * from cheap to costly, a file, a program, then a run of that program, and the first one unmet
 * gives the reason. An empty reason means that nothing is in the way; the value of CI then decides
 * only what becomes of a reason that is not empty.
 */
#include "PeerCheck.h"

#include "Process.h"
#include "client/base/AsciiCase.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string_view>

namespace zelinterop {
namespace {

namespace fs = std::filesystem;

// The php program on the search path, or empty.
std::string findPhp(std::string_view searchPath) {
  std::istringstream dirs{std::string(searchPath)};
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / "php";
    // An empty entry, as in "/a::/b", is passed over, though a shell would take it as the current
    // directory.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

bool counts(const char* ci) {
  if (!isSet(ci)) return false;
  return zel::equalsIgnoreCase(ci, "true") || std::string_view(ci) == "1";
}

}  // namespace

fs::path peerDir() {
  const char* fromEnvironment = std::getenv("ZEL_PHP_PEER_DIR");
  return isSet(fromEnvironment) ? fs::path(fromEnvironment) : fs::path(ZEL_PHP_PEER_DIR);
}

std::string whyPeerCannotRun(const fs::path& peerDir, std::string_view searchPath) {
  const fs::path start = peerDir / "start";
  if (!fs::exists(start))
    return "the PHP kernel peer is absent: no " + start.string() +
           " (configure with -DZEL_PHP_PEER_DIR=DIR, or set ZEL_PHP_PEER_DIR)";
  const std::string php = findPhp(searchPath);
  if (php.empty())
    return "php is not installed: none on PATH (" + std::string(searchPath) +
           "); scripts/setup installs php-cli and php-soap";
  const auto modules = zeltest::run({php, "-m"});
  // The newlines on both sides make the match a whole line, so a module whose name merely contains
  // "soap" does not count.
  if (modules.out.find("\nsoap\n") == std::string::npos)
    return php + " has no soap extension (not among those php -m lists); install php-soap";
  return {};
}

PeerVerdict peerVerdict(std::string_view why, const char* ci) {
  using Action = PeerVerdict::Action;
  if (why.empty()) return {Action::Run, {}};
  if (counts(ci))
    return {Action::Fail, "CI=" + std::string(ci) + ", so the interop tests must run, but " + std::string(why)};
  return {Action::Skip, "skipped: " + std::string(why)};
}

PeerVerdict peerVerdict() {
  const char* path = std::getenv("PATH");
  // An unset PATH becomes an empty one, in which no php is found.
  return peerVerdict(whyPeerCannotRun(peerDir(), path != nullptr ? path : ""), std::getenv("CI"));
}

}  // namespace zelinterop
