// One probe call on a kept-alive loopback connection, client side only: the server is a
// minimal one in its own thread that answers at once, and the figure is the calling thread's
// CPU time. The argument is the number of calls the proxy made before measuring, to show
// that the cost of a call does not grow with them.
#include "api/UZELSimpleKernel.h"
#include "api/UZELRio.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

class InstantKernel {
 public:
  InstantKernel() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    const std::string body =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><NS1:GetKernelVersionResponse xmlns:NS1=\"urn:UZELTypes-IZELSimpleKernel\">"
        "<return>3</return></NS1:GetKernelVersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    answer_ =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    thread_ = std::thread([this] { serve(); });
  }
  ~InstantKernel() {
    ::shutdown(listen_, SHUT_RDWR);
    if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while ((conn_ = ::accept(listen_, nullptr, nullptr)) >= 0) {
      const int one = 1;
      ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::string in;
      char buf[8192];
      for (;;) {
        const auto headEnd = in.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          const auto cl = in.find("Content-Length: ");
          const std::size_t length = std::stoul(in.substr(cl + 16));
          if (in.size() >= headEnd + 4 + length) {
            in.erase(0, headEnd + 4 + length);
            if (::send(conn_, answer_.data(), answer_.size(), MSG_NOSIGNAL) < 0) break;
            continue;
          }
        }
        const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
      }
      ::close(conn_);
      conn_ = -1;
    }
  }

  int listen_ = -1;
  std::atomic<int> conn_{-1};
  std::uint16_t port_ = 0;
  std::string answer_;
  std::thread thread_;
};

void BM_ProbeCall(benchmark::State& state) {
  InstantKernel kernel;
  auto rio = std::make_shared<zel::TZELRio>(&IZELSimpleKernel::Service, 0);
  rio->SetURL("http://127.0.0.1:" + std::to_string(kernel.port()) + "/soap/IZELSimpleKernel");
  auto sk = IZELSimpleKernel::Bind(rio);
  for (std::int64_t i = 0; i < state.range(0); ++i) sk->GetKernelVersion();
  sk->GetKernelVersion();  // the connection is open before measuring
  for (auto _ : state) benchmark::DoNotOptimize(sk->GetKernelVersion());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeCall)->Arg(0)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
