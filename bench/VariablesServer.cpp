// Serves the 10,000-variable GetVariables answer (VariablesResponse.h) over loopback to every
// POST, on kept connections, so that a whole zelcall run can be measured against it:
//   variables-server [--count N] PORT   serve until killed ("listening PORT BYTES" on stdout)
//   variables-server [--count N] --body FILE   write the answer's body to FILE
//   variables-server --bare-parse FILE  parse that body once with pugixml, in a process of its
//                                       own, and print the CPU time and peak memory of that
#include "VariablesResponse.h"

#include <pugixml.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

int bareParse(const char* file) {
  std::string body;
  if (std::FILE* f = std::fopen(file, "rb")) {
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) body.append(buf, n);
    std::fclose(f);
  }
  rusage built{};
  ::getrusage(RUSAGE_SELF, &built);
  pugi::xml_document doc;
  const auto result = doc.load_buffer_inplace(body.data(), body.size());
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  std::printf(
      "bare pugixml parse of %zu bytes: %s, cpu %.1f ms (user %.1f, sys %.1f), peak RSS %ld KiB "
      "(with the body read: %ld KiB)\n",
      body.size(), result ? "ok" : result.description(),
      1e3 * (seconds(after.ru_utime) - seconds(built.ru_utime) + seconds(after.ru_stime) - seconds(built.ru_stime)),
      1e3 * (seconds(after.ru_utime) - seconds(built.ru_utime)),
      1e3 * (seconds(after.ru_stime) - seconds(built.ru_stime)), after.ru_maxrss, built.ru_maxrss);
  return result ? 0 : 1;
}

// Reads one request (head and Content-Length body); false when the peer is gone.
bool readRequest(int fd, std::string& in) {
  char buf[65536];
  for (;;) {
    const auto headEnd = in.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      std::size_t length = 0;
      const auto cl = in.find("Content-Length: ");
      if (cl != std::string::npos && cl < headEnd) length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
      if (in.size() >= headEnd + 4 + length) {
        in.erase(0, headEnd + 4 + length);
        return true;
      }
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10'000;  // variables in the answer
  if (argc >= 3 && std::strcmp(argv[1], "--count") == 0) {
    count = std::atoi(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc == 3 && std::strcmp(argv[1], "--bare-parse") == 0) return bareParse(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--body") == 0) {
    std::FILE* f = std::fopen(argv[2], "wb");
    const std::string& body = variablesResponse(count);
    const bool ok = f != nullptr && std::fwrite(body.data(), 1, body.size(), f) == body.size();
    if (f != nullptr) std::fclose(f);
    return ok ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: variables-server [--count N] PORT | [--count N] --body FILE | --bare-parse FILE\n");
    return 2;
  }
  const std::string& body = variablesResponse(count);
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0) {
    std::perror("bind/listen");
    return 1;
  }
  std::printf("listening %s %zu\n", argv[1], body.size());
  std::fflush(stdout);
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string in;
    while (readRequest(fd, in)) {
      std::size_t sent = 0;
      while (sent < answer.size()) {
        const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      if (sent < answer.size()) break;
    }
    ::close(fd);
  }
}
