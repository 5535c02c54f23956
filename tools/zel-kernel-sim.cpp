// zel-kernel-sim: a kernel simulator that serves every service path /soap/<Interface> (on
// 127.0.0.1 unless told otherwise), for end-to-end tests and demonstrations of the command tool
// and the library. One thread per connection (connections are kept alive); the state is shared
// under a lock.
#include "BasicAuth.h"
#include "KernelSim.h"
#include "ProgramArguments.h"
#include "SimOptions.h"
#include "sim/Serving.h"

#include "zel/Version.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

using zel::sim::Connections;

// A request without the credentials that --user asks for is answered 401 and reaches nothing.
http::response<http::string_body> unauthorized(unsigned version) {
  // Only what is special to a refusal is set here; serve adds the server field, the keep-alive
  // flag and the length, as it does for other answers.
  http::response<http::string_body> response{http::status::unauthorized, version};
  response.set(http::field::www_authenticate, zel::sim::BasicAuth::challenge());
  response.set(http::field::content_type, "text/plain");
  response.body() = "401 Unauthorized\n";
  return response;
}

// Runs on a detached thread of its own and owns the socket. It reads and answers one request after
// another until a read or write fails or the client asks for no keep-alive.
void serve(std::unique_ptr<tcp::socket> owned, zel::sim::KernelSim& sim, const zel::sim::BasicAuth* auth,
           Connections& connections) {
  tcp::socket& socket = *owned;
  // When add returns false nothing is read, yet the closing calls at the end still run, so the
  // started() made in accept gets its finished().
  if (connections.add(socket.native_handle())) {
    // The buffer outlives the loop because a read may take in bytes of the next request, which the
    // next round then needs.
    boost::beast::flat_buffer buffer;
    for (;;) {
      // A parser handles one message only, so each round makes a new one. The limit of 256 MiB
      // replaces Beast's much smaller default for requests.
      http::request_parser<http::string_body> parser;
      parser.body_limit(256 * 1024 * 1024);
      boost::system::error_code ec;
      http::read(socket, buffer, parser, ec);
      // The client closing the connection, a malformed request and a body over the limit all end
      // here, without an answer.
      if (ec) break;
      http::request<http::string_body> request = parser.release();
      http::response<http::string_body> response;
      const auto credentials = request.find(http::field::authorization);
      // A null auth means that no credentials are asked for. The end() test has to precede the use
      // of the iterator.
      if (auth != nullptr && (credentials == request.end() || !auth->accepts(credentials->value()))) {
        response = unauthorized(request.version());
      } else {
        // Only the body is moved out of the request, so the method and target views stay valid
        // during the call and the version and keep-alive flag can still be read below. A missing
        // SOAPAction is passed as an empty view.
        const auto action = request.find("SOAPAction");
        zel::sim::HttpReply reply = sim.handle(request.method_string(), request.target(), std::move(request.body()),
                                               action != request.end() ? action->value() : std::string_view{});
        response = http::response<http::string_body>{static_cast<http::status>(reply.status), request.version()};
        response.set(http::field::content_type, reply.contentType);
        response.body() = std::move(reply.body);
      }
      response.set(http::field::server, "zel-kernel-sim");
      response.keep_alive(request.keep_alive());
      // Has to follow the setting of the body, since it derives Content-Length from it; on a kept
      // connection the client needs that to find the end of the answer.
      response.prepare_payload();
      http::write(socket, response, ec);
      if (ec || !response.keep_alive()) break;
    }
  }
  // The socket goes before finished() is called, because it depends on main's io_context. After
  // finished() this thread uses none of main's locals.
  connections.close(socket);
  owned.reset();
  connections.finished();
}

void accept(tcp::acceptor& acceptor, zel::sim::KernelSim& sim, const zel::sim::BasicAuth* auth,
            Connections& connections) {
  // The handler arms the next accept as its last step; async_accept returns at once, so the stack
  // does not grow. A failed accept skips its connection but keeps the chain going.
  acceptor.async_accept([&acceptor, &sim, auth, &connections](boost::system::error_code ec, tcp::socket socket) {
    // The is_open test also catches an accept that succeeded just before the acceptor was closed;
    // its socket is dropped.
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      // Counted before the thread exists, so that no connection thread runs without being known to
      // connections.
      connections.started();
      std::thread(serve, std::make_unique<tcp::socket>(std::move(socket)), std::ref(sim), auth, std::ref(connections))
          .detach();
    }
    accept(acceptor, sim, auth, connections);
  });
}

int usageError(const std::string& message) {
  std::cerr << "zel-kernel-sim: " << message << "\n\n"
            << zel::cli::usageSynopsis(zel::sim::toolDoc()) << "(zel-kernel-sim --help for more)\n";
  return 2;
}

// "127.0.0.1:3773", "[::1]:3773"
std::string hostPort(const asio::ip::address& address, unsigned short port) {
  const std::string host = address.to_string();
  return (address.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// Exit codes: 0 after help, version or a stop by signal, 2 for bad arguments, credentials, data or
// log file, 3 when the address cannot be listened on.
int main(int argc, char** argv) {
  zel::sim::Settings settings;
  try {
    std::vector<std::string> words = zel::cli::utf8Arguments(argc, argv);
    settings = zel::sim::parseCommandLine(std::span<char* const>(zel::cli::argumentPointers(words)));
  } catch (const zel::cli::CommandLineError& e) {
    return usageError(e.what());
  }
  if (settings.help) {
    zel::cli::writeHelp(std::cout, zel::sim::toolDoc());
    return 0;
  }
  if (settings.version) {
    std::cout << "zel-kernel-sim " << zel::kVersion << '\n';
    return 0;
  }
  boost::system::error_code addressError;
  // make_address takes numeric addresses only and looks up no names, so "localhost" is refused
  // here.
  const asio::ip::address address = asio::ip::make_address(settings.bind, addressError);
  if (addressError) return usageError("bad address '" + settings.bind + "' (an IPv4 or IPv6 address)");
  std::optional<zel::sim::BasicAuth> auth;
  if (!settings.user.empty()) {
    try {
      auth = zel::sim::BasicAuth::fromArgument(settings.user);
    } catch (const std::exception& e) {
      std::cerr << "zel-kernel-sim: " << e.what() << "\n";
      return 2;
    }
  }
  std::unique_ptr<zel::sim::KernelSim> sim;
  try {
    zel::Json data;
    if (settings.dataFile.empty()) {
      data = zel::sim::KernelSim::sampleData();
    } else {
      std::ifstream in(zel::cli::argumentPath(settings.dataFile));
      if (!in) {
        std::cerr << "zel-kernel-sim: cannot read " << settings.dataFile << "\n";
        return 2;
      }
      data = zel::Json::parse(in);
    }
    sim = std::make_unique<zel::sim::KernelSim>(data);
    // Done before the first connection is accepted, while no other thread can use the simulator.
    if (!settings.sessions) sim->switchSessionsOff();
  } catch (const std::exception& e) {
    std::cerr << "zel-kernel-sim: " << (settings.dataFile.empty() ? "built-in data" : settings.dataFile) << ": "
              << e.what() << "\n";
    return 2;
  }
  std::ofstream log;
  if (!settings.logFile.empty()) {
    log.open(zel::cli::argumentPath(settings.logFile), std::ios::out | std::ios::trunc);
    if (!log) {
      std::cerr << "zel-kernel-sim: cannot write " << settings.logFile << "\n";
      return 2;
    }
    sim->setLog(&log);
  }

  asio::io_context ioc;
  tcp::acceptor acceptor(ioc);
  try {
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
    // The order matters: a socket exists to take options only after open, and options that affect
    // binding must be in place before bind.
    acceptor.open(endpoint.protocol());
    zel::sim::setListeningOptions(acceptor);
    acceptor.bind(endpoint);
    acceptor.listen();
  } catch (const std::exception& e) {
    std::cerr << "zel-kernel-sim: cannot listen on " << hostPort(address, static_cast<unsigned short>(settings.port))
              << ": " << e.what() << "\n";
    return 3;
  }
  Connections connections;
  asio::signal_set signals(ioc, SIGINT, SIGTERM);
  // The handler runs inside ioc.run(), not in signal context, so it may close the acceptor and
  // stop the loop.
  signals.async_wait([&](boost::system::error_code, int) {
    boost::system::error_code ec;
    acceptor.close(ec);
    ioc.stop();
  });
  zel::sim::ignoreBrokenPipes();
  accept(acceptor, *sim, auth ? &*auth : nullptr, connections);
  // The port comes from the bound socket, so port 0 shows the one the system chose. endl flushes,
  // which lets a script reading through a pipe see the line at once.
  std::cout << "listening on " << hostPort(address, acceptor.local_endpoint().port()) << std::endl;
  ioc.run();
  // Connection threads may still be using the simulator when run() returns, so they are waited for
  // before the log is detached and the locals go away.
  connections.stopAndWait();
  sim->setLog(nullptr);
  return 0;
}
