// Whether the PHP kernel peer can run here, and what an interop test does when it cannot:
// outside CI it skips, saying why; under CI (CI=true) it fails, naming what is missing and
// where it was looked for, since a skipped test passes unnoticed in a CI run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelinterop {

// The peer's directory (that of its start script): ZEL_PHP_PEER_DIR from the environment when
// set and not empty, else the one the build was configured with.
std::filesystem::path peerDir();

// Why the peer cannot run from peerDir with the programs on searchPath (a PATH value): no
// start script there, no php on that path, or php without its soap extension. Empty when it
// can run.
std::string whyPeerCannotRun(const std::filesystem::path& peerDir, std::string_view searchPath);

struct PeerVerdict {
  enum class Action { Run, Skip, Fail };
  Action action;
  std::string message;  // for Skip and Fail: why
};

// What a test does, given why the peer cannot run (empty: it can) and the value of CI (null
// when unset). CI counts when it is "true" (in any case) or "1".
PeerVerdict peerVerdict(std::string_view why, const char* ci);

// The verdict for this process: its environment and the peer directory in use.
PeerVerdict peerVerdict();

}  // namespace zelinterop
