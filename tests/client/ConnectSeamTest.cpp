// Connecting where the loopback cannot show it: a refusal that comes only after the wait for
// the connection, as across a network, and a name whose first address refuses; and a send
// that the system takes only in part, as a busy network does. The system's calls are replaced
// at link time (-Wl,--wrap, tests/client/CMakeLists.txt) for two marked names and addresses,
// and for sends while a test asks for short ones; every other call passes through, and the
// socket code is the one the library ships.
#include "ClientTestSupport.h"

#include "api/UZELVariableManager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

extern "C" {
int __real_connect(int fd, const sockaddr* address, socklen_t length);
int __real_poll(pollfd* fds, nfds_t count, int timeout);
int __real_getsockopt(int fd, int level, int name, void* value, socklen_t* length);
int __real_close(int fd);
int __real_getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
ssize_t __real_sendmsg(int fd, const msghdr* message, int flags);
void __real_freeaddrinfo(addrinfo* list);
}

namespace {

// Documentation addresses (TEST-NET-1), never reached for real. A connect to the first is in
// progress, the wait for it ends with the events scripted, and its pending error is
// ECONNREFUSED; a connect to the second is refused at once.
constexpr const char* kSlowRefusal = "192.0.2.1";
constexpr const char* kRefusedAtOnce = "192.0.2.2";
// A name the resolver does not know: it gives the first address scripted, then 127.0.0.1.
constexpr const char* kTwoAddresses = "two-addresses.test";

struct Seam {
  std::mutex mutex;
  bool shortSends = false;     // each send takes the next of kSendSizes bytes at most, ...
  std::size_t sends = 0;       // ... and every fifth would block
  std::size_t shortened = 0;   // sends that took less than they were given
  std::set<int> slowSockets;   // sockets connecting to the slow refusal, until closed
  short slowEvents = POLLOUT;  // what the wait for them reports
  std::string firstAddress;    // of kTwoAddresses
  struct {
    addrinfo first{}, second{};
    sockaddr_storage firstAddress{}, secondAddress{};
  } list;
};
Seam seam;

// What the system takes of each send in turn: a byte, the few that split a header line, less
// and more than a piece of the body, so that the cuts fall everywhere.
constexpr std::size_t kSendSizes[] = {1, 3, 7, 1000, 4093, 32767, 65536, 20000, 2};

bool isAddress(const sockaddr* address, const char* ipv4) {
  if (address == nullptr || address->sa_family != AF_INET) return false;
  in_addr marked{};
  ::inet_pton(AF_INET, ipv4, &marked);
  return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr == marked.s_addr;
}

bool isSlowSocket(int fd) {
  std::lock_guard lock(seam.mutex);
  return seam.slowSockets.contains(fd);
}

// One entry of the scripted list: a numeric address and the port of service.
void fill(addrinfo& entry, sockaddr_storage& storage, const std::string& address, const char* service) {
  const auto port = htons(static_cast<std::uint16_t>(std::atoi(service)));
  entry = addrinfo{};
  storage = sockaddr_storage{};
  entry.ai_socktype = SOCK_STREAM;
  entry.ai_protocol = IPPROTO_TCP;
  entry.ai_addr = reinterpret_cast<sockaddr*>(&storage);
  if (address.find(':') != std::string::npos) {
    auto& a6 = reinterpret_cast<sockaddr_in6&>(storage);
    a6.sin6_family = AF_INET6;
    a6.sin6_port = port;
    ::inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr);
    entry.ai_family = AF_INET6;
    entry.ai_addrlen = sizeof a6;
  } else {
    auto& a4 = reinterpret_cast<sockaddr_in&>(storage);
    a4.sin_family = AF_INET;
    a4.sin_port = port;
    ::inet_pton(AF_INET, address.c_str(), &a4.sin_addr);
    entry.ai_family = AF_INET;
    entry.ai_addrlen = sizeof a4;
  }
}

}  // namespace

extern "C" int __wrap_connect(int fd, const sockaddr* address, socklen_t length) {
  if (isAddress(address, kRefusedAtOnce)) {
    errno = ECONNREFUSED;
    return -1;
  }
  if (!isAddress(address, kSlowRefusal)) return __real_connect(fd, address, length);
  {
    std::lock_guard lock(seam.mutex);
    seam.slowSockets.insert(fd);
  }
  errno = EINPROGRESS;
  return -1;
}

extern "C" int __wrap_poll(pollfd* fds, nfds_t count, int timeout) {
  if (count != 1 || !isSlowSocket(fds[0].fd)) return __real_poll(fds, count, timeout);
  std::lock_guard lock(seam.mutex);
  fds[0].revents = static_cast<short>(seam.slowEvents & (fds[0].events | POLLERR | POLLHUP));
  return 1;
}

extern "C" int __wrap_getsockopt(int fd, int level, int name, void* value, socklen_t* length) {
  if (level != SOL_SOCKET || name != SO_ERROR || !isSlowSocket(fd))
    return __real_getsockopt(fd, level, name, value, length);
  const int refused = ECONNREFUSED;
  std::memcpy(value, &refused, sizeof refused);
  *length = sizeof refused;
  return 0;
}

// A closed descriptor's number is soon another socket's: it stops being marked.
extern "C" int __wrap_close(int fd) {
  {
    std::lock_guard lock(seam.mutex);
    seam.slowSockets.erase(fd);
  }
  return __real_close(fd);
}

// While a test asks for it, a send takes part of what it is given (the first bytes of the
// first buffers), or none with EAGAIN, as a full send buffer does.
extern "C" ssize_t __wrap_sendmsg(int fd, const msghdr* message, int flags) {
  std::size_t limit = 0;
  {
    std::lock_guard lock(seam.mutex);
    if (!seam.shortSends) return __real_sendmsg(fd, message, flags);
    const std::size_t n = seam.sends++;
    if (n % 5 == 4) {
      errno = EAGAIN;
      return -1;
    }
    limit = kSendSizes[n % std::size(kSendSizes)];
  }
  std::array<iovec, 8> parts{};
  msghdr shorter = *message;
  shorter.msg_iov = parts.data();
  shorter.msg_iovlen = 0;
  std::size_t given = 0;
  for (std::size_t i = 0; i < message->msg_iovlen && i < parts.size(); ++i) {
    given += message->msg_iov[i].iov_len;
    if (limit == 0) continue;
    iovec part = message->msg_iov[i];
    part.iov_len = std::min(part.iov_len, limit);
    limit -= part.iov_len;
    parts[shorter.msg_iovlen++] = part;
  }
  const ssize_t sent = __real_sendmsg(fd, &shorter, flags);
  if (sent >= 0 && static_cast<std::size_t>(sent) < given) {
    std::lock_guard lock(seam.mutex);
    ++seam.shortened;
  }
  return sent;
}

extern "C" int __wrap_getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  if (node == nullptr || std::strcmp(node, kTwoAddresses) != 0 || service == nullptr)
    return __real_getaddrinfo(node, service, hints, result);
  if (hints != nullptr && (hints->ai_flags & AI_NUMERICHOST) != 0) return EAI_NONAME;  // a name, not an address
  std::lock_guard lock(seam.mutex);
  fill(seam.list.first, seam.list.firstAddress, seam.firstAddress, service);
  fill(seam.list.second, seam.list.secondAddress, "127.0.0.1", service);
  seam.list.first.ai_next = &seam.list.second;
  *result = &seam.list.first;
  return 0;
}

extern "C" void __wrap_freeaddrinfo(addrinfo* list) {
  if (list != &seam.list.first) __real_freeaddrinfo(list);
}

namespace zeltest {
namespace {

// Connections made directly: the machine's proxy settings would take the marked names
// elsewhere.
class ConnectSeam : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"}) ::unsetenv(name);
    std::lock_guard lock(seam.mutex);
    seam.slowEvents = POLLOUT;
  }

  static std::shared_ptr<IZELSimpleKernel> kernelAt(const std::string& url) {
    auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
    rio->SetURL(url);
    auto sk = IZELSimpleKernel::Bind(rio);
    shortTimeouts(*sk, std::chrono::milliseconds(2000));
    return sk;
  }
};

// Across a network the refusal comes after the wait: the socket turns writable, and only its
// pending error tells that it did not connect. The user reads "Connection refused", not a
// failure to send on a connection that never was.
TEST_F(ConnectSeam, RefusalAfterTheWaitIsARefusal) {
  const std::string url = std::string("http://") + kSlowRefusal + ":3773/soap/IZELSimpleKernel";
  const auto e = expectError<zel::TransportError>([&] { kernelAt(url)->GetKernelVersion(); });
  EXPECT_EQ(std::string(e.what()),
            "Connection refused - URL:" + url + " - SOAPAction:urn:UZELTypes-IZELSimpleKernel#GetKernelVersion");
  EXPECT_EQ(e.cause(), zel::TransportError::Cause::Refused);
}

// A name with several addresses: one that refuses, at once or after the wait, is passed over
// for the next (as "localhost" gives ::1, then 127.0.0.1, to a kernel listening on IPv4 only).
TEST_F(ConnectSeam, ANameWhoseFirstAddressRefusesConnectsToTheNext) {
  {
    std::lock_guard lock(seam.mutex);
    seam.slowEvents = POLLOUT | POLLERR | POLLHUP;  // as Linux reports a refusal
  }
  for (const char* first : {"::1", kRefusedAtOnce, kSlowRefusal}) {
    SCOPED_TRACE(first);
    {
      std::lock_guard lock(seam.mutex);
      seam.firstAddress = first;
    }
    TestKernel k;  // IPv4 only
    k.reply(versionReply(11));
    const std::string url =
        "http://" + std::string(kTwoAddresses) + ":" + std::to_string(k.port()) + "/soap/IZELSimpleKernel";
    EXPECT_EQ(kernelAt(url)->GetKernelVersion(), 11);
    EXPECT_EQ(k.connectionsAccepted(), 1);
  }
}

// A request of several megabytes that the system takes in short pieces, never where a piece of
// the request ends: the kernel receives every byte as it was given, in order, twice over the
// same connection.
TEST_F(ConnectSeam, ShortSendsDeliverTheRequestByteForByte) {
  TestKernel k;
  k.setFallback(Reply::soap(variableResponse("WriteVariableString", "")));
  auto rio = std::make_shared<zel::TZELRio>(&IZELVariableManager::Service, 0);
  rio->SetURL(k.url("IZELVariableManager"));
  auto vm = IZELVariableManager::Bind(rio);
  shortTimeouts(*vm, std::chrono::milliseconds(5000));  // a head sent wrong is never answered
  // Letters in no period, so that bytes sent again from the wrong place show.
  std::string value(6'000'001, ' ');
  std::uint32_t state = 12345;
  for (char& c : value) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  struct ShortSends {
    ShortSends() {
      std::lock_guard lock(seam.mutex);
      seam.shortSends = true;
    }
    ~ShortSends() {
      std::lock_guard lock(seam.mutex);
      seam.shortSends = false;
    }
  };
  {
    std::lock_guard lock(seam.mutex);
    seam.sends = seam.shortened = 0;
  }
  for (const std::size_t size : {value.size(), std::size_t{100'003}}) {
    SCOPED_TRACE(size);
    k.clearRequests();
    const std::string_view sent(value.data(), size);
    {
      const ShortSends shortSends;
      vm->WriteVariableString(7, std::string(sent));
    }
    const Request r = k.requests().at(0);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    SoapView v(r.body);
    ASSERT_TRUE(v.ok()) << v.error();
    const std::string received = text(children(v.operationNode()).at(1));
    ASSERT_EQ(received.size(), size);
    EXPECT_TRUE(received == sent) << "first difference at byte "
                                  << std::mismatch(received.begin(), received.end(), sent.begin()).first -
                                         received.begin();
  }
  std::lock_guard lock(seam.mutex);
  EXPECT_GT(seam.shortened, 10u) << "the system took the sends in part";
  EXPECT_EQ(k.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace zeltest
