/*
 * Tests whether a display counts as named in the environment and whether a server answers at it.
 * Cases that depend on variables run in a child process and bring the verdict back as its exit
 * code, leaving the test process's own environment alone. The reachability cases open real
 * listening sockets, probe them, then close them and expect the same probe to fail. These servers
 * listen but never accept or reply, so a positive answer cannot depend on a protocol exchange.
 */
#include "DisplayProbe.h"
#include "Report.h"

#include "Process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zel::ui {
namespace {

using zeltest::runInChild;
using zeltest::RunOptions;

struct EnvironmentCase {
  const char* display;  // nullptr: unset
  const char* waylandDisplay;
  bool available;
};

class DisplayAvailableTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(DisplayAvailableTest, NeedsANonEmptyDisplayVariable) {
  RunOptions environment;
  for (const auto& [name, value] :
       {std::pair{"DISPLAY", GetParam().display}, std::pair{"WAYLAND_DISPLAY", GetParam().waylandDisplay}}) {
    // An empty string is set as it is, which keeps "set but empty" a separate case from "unset".
    if (value != nullptr)
      environment.set(name, value);
    else
      environment.unset(name);
  }
  const auto result = runInChild([] { return displayAvailable() ? 1 : 0; }, environment);
  EXPECT_EQ(result.exitCode, GetParam().available ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Environments, DisplayAvailableTest,
                         testing::Values(EnvironmentCase{nullptr, nullptr, false}, EnvironmentCase{"", "", false},
                                         EnvironmentCase{"", nullptr, false}, EnvironmentCase{nullptr, "", false},
                                         EnvironmentCase{":0", nullptr, true},
                                         EnvironmentCase{nullptr, "wayland-0", true},
                                         EnvironmentCase{"", "wayland-1", true},
                                         EnvironmentCase{"localhost:10.0", "", true}));

// A listening socket in a fresh directory, standing in for a display server.
class ListeningSocket {
 public:
  ListeningSocket() {
    char dir[] = "/tmp/zel-ui-display-XXXXXX";
    dir_ = ::mkdtemp(dir);
    path_ = dir_ + "/wayland-test";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds leaves the last zero of the cleared struct in
    // place as terminator.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0;
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  // The socket file has to go before the directory, because rmdir removes only an empty one.
  ~ListeningSocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  bool bound() const { return bound_; }
  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(DisplayProbeTest, WaylandSocketAnswersByPathAndUnderTheRuntimeDirectory) {
  const ListeningSocket server;
  ASSERT_TRUE(server.bound());
  EXPECT_TRUE(waylandDisplayReachable(server.path()));
  const auto result = runInChild(
      [] {
        // Each probe has its own bit: 1 means only the existing socket answered, 3 would mean that
        // the missing one did too.
        return (waylandDisplayReachable("wayland-test") ? 1 : 0) + (waylandDisplayReachable("wayland-none") ? 2 : 0);
      },
      RunOptions().set("XDG_RUNTIME_DIR", server.dir()));
  EXPECT_EQ(result.exitCode, 1);
  // Without the runtime directory a bare name leads to no socket, even while the server is still
  // listening.
  const auto noRuntimeDir =
      runInChild([] { return waylandDisplayReachable("wayland-test") ? 1 : 0; }, RunOptions().unset("XDG_RUNTIME_DIR"));
  EXPECT_EQ(noRuntimeDir.exitCode, 0);
}

TEST(DisplayProbeTest, SocketWithoutServerDoesNotAnswer) {
  std::string path;
  {
    const ListeningSocket server;
    path = server.path();
  }
  EXPECT_FALSE(waylandDisplayReachable(path));
  EXPECT_FALSE(waylandDisplayReachable(""));
}

TEST(DisplayProbeTest, MalformedOrAbsentX11DisplaysDoNotAnswer) {
  for (const char* display :
       {"", "0", ":", ":x", ":-1", "host:", ":65000", "unix:65001.0", ":65002.1", "127.0.0.1:59000"}) {
    EXPECT_FALSE(x11DisplayReachable(display)) << display;
  }
}

// A server listening like an X server does: in the abstract namespace, and on TCP 6000 + n.
TEST(DisplayProbeTest, X11DisplayAnswersOnItsLocalAndTcpSockets) {
  // Taking the number from the process id, 4000 to 4999, makes it unlikely that test processes
  // running side by side share a name.
  const int number = 4000 + static_cast<int>(::getpid() % 1000);
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  const int local = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // An abstract name starts after a zero byte and is compared over its full length, so trailing
  // zeros would make it a different name. For display 4345 the length is 2 + 1 + 20 = 23.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(::bind(local, reinterpret_cast<const sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(local, 4), 0);
  const std::string display = ":" + std::to_string(number);
  EXPECT_TRUE(x11DisplayReachable(display));
  EXPECT_TRUE(x11DisplayReachable(display + ".0"));
  EXPECT_TRUE(x11DisplayReachable("unix" + display));
  EXPECT_FALSE(x11DisplayReachable(":" + std::to_string(number + 1)));
  ::close(local);
  // An abstract name disappears with its last open socket, so there is no file to unlink first.
  EXPECT_FALSE(x11DisplayReachable(display));

  // TCP: find a free port of the form 6000 + n for a display number n.
  const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in inet{};
  inet.sin_family = AF_INET;
  inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int tcpNumber = -1;
  // A failed bind leaves the socket unbound, so the same one can try the next port, from 6050 up
  // to 6199.
  for (int n = 50; n < 200 && tcpNumber < 0; ++n) {
    inet.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
    if (::bind(tcp, reinterpret_cast<const sockaddr*>(&inet), sizeof inet) == 0) {
      tcpNumber = n;
    }
  }
  ASSERT_GE(tcpNumber, 0);
  ASSERT_EQ(::listen(tcp, 4), 0);
  EXPECT_TRUE(x11DisplayReachable("127.0.0.1:" + std::to_string(tcpNumber) + ".0"));
  ::close(tcp);
  EXPECT_FALSE(x11DisplayReachable("127.0.0.1:" + std::to_string(tcpNumber)));
}

}  // namespace
}  // namespace zel::ui
