// zel-kernel-sim: a kernel simulator that serves every service path /soap/<Interface> on
// 127.0.0.1, for end-to-end tests and demonstrations of the command tool and the library.
// One thread per connection (connections are kept alive); the state is shared under a lock.
#include "KernelSim.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kUsage = R"(usage: zel-kernel-sim [--port P] [--log FILE] [DATAFILE]

Serves the kernel's SOAP services at http://127.0.0.1:P/soap/<Interface> and prints
"listening on 127.0.0.1:P" once it accepts connections. P is 3773 (the kernel's port) unless
--port says otherwise; --port 0 picks a free port. SIGINT or SIGTERM stops it (exit code 0).
Exit code 2: bad arguments or data; 3: the port cannot be listened on.

Stateful: the identity service (IZELSimpleKernel), the variable manager, the script manager
and the script engine. Every other operation answers a SOAP fault naming it (HTTP 500);
other paths answer 404, methods other than POST 405.

DATAFILE (JSON; without it a built-in sample with a variable of each type and two scripts):
  {"version": 516, "kernel_dir": "C:\\ZEL\\", "runlevel": 1, "licensee": "",
   "live_update_version": "",
   "variables": [{"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false,
                  "parent": 0, "updated": "2024-01-01T00:00:00.000Z", "changed": "...",
                  "binary": false, "profile": {"ProfileName": "...", "NamedValues": []}}],
   "scripts": [{"id": 23456, "name": "Hello", "output": "Hello world", "file": "Hello.php",
                "type": "stPHPScript", "parent": 0, "broken": false}],
   "faults": {"write": [12351], "execute": [23457]}}
  Types: vtBoolean, vtInteger, vtFloat, vtString (a value of that JSON kind), vtVariant (a
  JSON scalar or {"type": "xsd:int", "value": 5}), vtArray (a list of {"index": 0 or "key",
  "type": "vt...", "value": ...}). Writes to IDs in faults.write and runs of IDs in
  faults.execute answer faults. New variables and scripts take the lowest free ID from 10000.

--log FILE writes one JSON line per call, flushed before the answer is sent:
  {"service": ..., "operation": ..., "soapaction": ..., "args": {declared name: value}, "fault": null or text}
)";

// The open connections, so that a stop can end the reads they are blocked in.
class Connections {
 public:
  bool add(int fd) {
    const std::lock_guard lock(mutex_);
    if (stopping_) return false;
    fds_.insert(fd);
    return true;
  }
  // Removes and closes under the lock, so that a stop never touches a reused descriptor.
  void close(tcp::socket& socket) {
    const std::lock_guard lock(mutex_);
    fds_.erase(socket.native_handle());
    boost::system::error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
  }
  // Called once the connection's socket object is gone: nothing of it outlives a stop.
  void finished() {
    const std::lock_guard lock(mutex_);
    if (--active_ == 0) done_.notify_all();
  }
  void started() {
    const std::lock_guard lock(mutex_);
    ++active_;
  }
  void stopAndWait() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    for (const int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    done_.wait(lock, [&] { return active_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::set<int> fds_;
  int active_ = 0;
  bool stopping_ = false;
};

void serve(std::unique_ptr<tcp::socket> owned, zel::sim::KernelSim& sim, Connections& connections) {
  tcp::socket& socket = *owned;
  if (connections.add(socket.native_handle())) {
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.body_limit(256 * 1024 * 1024);
      boost::system::error_code ec;
      http::read(socket, buffer, parser, ec);
      if (ec) break;
      http::request<http::string_body> request = parser.release();
      const auto action = request.find("SOAPAction");
      const zel::sim::HttpReply reply =
          sim.handle(request.method_string(), request.target(), std::move(request.body()),
                     action != request.end() ? action->value() : std::string_view{});
      http::response<http::string_body> response{static_cast<http::status>(reply.status), request.version()};
      response.set(http::field::server, "zel-kernel-sim");
      response.set(http::field::content_type, reply.contentType);
      response.keep_alive(request.keep_alive());
      response.body() = reply.body;
      response.prepare_payload();
      http::write(socket, response, ec);
      if (ec || !response.keep_alive()) break;
    }
  }
  connections.close(socket);
  owned.reset();
  connections.finished();
}

void accept(tcp::acceptor& acceptor, zel::sim::KernelSim& sim, Connections& connections) {
  acceptor.async_accept([&](boost::system::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      connections.started();
      std::thread(serve, std::make_unique<tcp::socket>(std::move(socket)), std::ref(sim), std::ref(connections))
          .detach();
    }
    accept(acceptor, sim, connections);
  });
}

int usageError(const std::string& message) {
  std::cerr << "zel-kernel-sim: " << message << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 3773;  // where the command tool looks for a kernel by default
  std::string dataFile;
  std::string logFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--port" || a == "--log") {
      if (i + 1 >= argc) return usageError(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--log") {
        logFile = v;
        continue;
      }
      char* end = nullptr;
      const long p = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || p < 0 || p > 65535) return usageError("bad port '" + v + "'");
      port = static_cast<int>(p);
    } else if (a.starts_with("-") && a != "-") {
      return usageError("unknown option '" + a + "'");
    } else if (dataFile.empty()) {
      dataFile = a;
    } else {
      return usageError("only one DATAFILE is read");
    }
  }

  std::unique_ptr<zel::sim::KernelSim> sim;
  try {
    zel::Json data;
    if (dataFile.empty()) {
      data = zel::sim::KernelSim::sampleData();
    } else {
      std::ifstream in(dataFile);
      if (!in) {
        std::cerr << "zel-kernel-sim: cannot read " << dataFile << "\n";
        return 2;
      }
      data = zel::Json::parse(in);
    }
    sim = std::make_unique<zel::sim::KernelSim>(data);
  } catch (const std::exception& e) {
    std::cerr << "zel-kernel-sim: " << (dataFile.empty() ? "built-in data" : dataFile) << ": " << e.what() << "\n";
    return 2;
  }
  std::ofstream log;
  if (!logFile.empty()) {
    log.open(logFile, std::ios::out | std::ios::trunc);
    if (!log) {
      std::cerr << "zel-kernel-sim: cannot write " << logFile << "\n";
      return 2;
    }
    sim->setLog(&log);
  }

  asio::io_context ioc;
  tcp::acceptor acceptor(ioc);
  try {
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
  } catch (const std::exception& e) {
    std::cerr << "zel-kernel-sim: cannot listen on 127.0.0.1:" << port << ": " << e.what() << "\n";
    return 3;
  }
  Connections connections;
  asio::signal_set signals(ioc, SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code, int) {
    boost::system::error_code ec;
    acceptor.close(ec);
    ioc.stop();
  });
  std::signal(SIGPIPE, SIG_IGN);
  accept(acceptor, *sim, connections);
  std::cout << "listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  ioc.run();
  connections.stopAndWait();
  sim->setLog(nullptr);
  return 0;
}
