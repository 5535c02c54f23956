// zel-kernel-sim: a kernel simulator that serves every service path /soap/<Interface> (on
// 127.0.0.1 unless told otherwise), for end-to-end tests and demonstrations of the command tool
// and the library. One thread per connection (connections are kept alive); the state is shared
// under a lock.
#include "BasicAuth.h"
#include "KernelSim.h"
#include "Serving.h"
#include "SimOptions.h"
#include "tools/common/ProgramArguments.h"

#include "client/base/HostPort.h"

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
  // The Server field, keep-alive and length are left to serve, which sets them for every answer.
  http::response<http::string_body> response{http::status::unauthorized, version};
  response.set(http::field::www_authenticate, zel::sim::BasicAuth::challenge());
  response.set(http::field::content_type, "text/plain");
  response.body() = "401 Unauthorized\n";
  return response;
}

// Runs on a detached thread of its own and owns the socket. If add answers false, no request is
// read. However the loop ends, the three calls at the bottom run, and finished has to be the last:
// after it the main thread may go on to destroy sim, auth and connections.
void serve(std::unique_ptr<tcp::socket> owned, zel::sim::KernelSim& sim, const zel::sim::BasicAuth* auth,
           Connections& connections) {
  tcp::socket& socket = *owned;
  if (connections.add(socket.native_handle())) {
    // Kept outside the loop because a read may already take in the start of the next request,
    // which the next turn needs.
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      // Beast's default limit for a request body is 1 MiB; this raises it to 256 MiB. A larger
      // body makes the read fail and so ends the connection.
      parser.body_limit(256 * 1024 * 1024);
      boost::system::error_code ec;
      http::read(socket, buffer, parser, ec);
      // A client that hangs up, a malformed request and a body over the limit all end the
      // connection here, without an answer.
      if (ec) break;
      http::request<http::string_body> request = parser.release();
      http::response<http::string_body> response;
      const auto credentials = request.find(http::field::authorization);
      // auth is null when no credentials are required. The header's presence is tested before its
      // value, since the end iterator has none to read.
      if (auth != nullptr && (credentials == request.end() || !auth->accepts(credentials->value()))) {
        response = unauthorized(request.version());
      } else {
        // A request without this header is still handled, with an empty action.
        const auto action = request.find("SOAPAction");
        zel::sim::HttpReply reply = sim.handle(request.method_string(), request.target(), std::move(request.body()),
                                               action != request.end() ? action->value() : std::string_view{});
        response = http::response<http::string_body>{static_cast<http::status>(reply.status), request.version()};
        response.set(http::field::content_type, reply.contentType);
        response.body() = std::move(reply.body);
      }
      response.set(http::field::server, "zel-kernel-sim");
      response.keep_alive(request.keep_alive());
      // Derives Content-Length from the body, so it has to follow the filling of the body; on a
      // kept-alive connection the client needs the length to find the end of the answer.
      response.prepare_payload();
      http::write(socket, response, ec);
      if (ec || !response.keep_alive()) break;
    }
  }
  connections.close(socket);
  owned.reset();
  connections.finished();
}

// Queues one accept, whose handler starts the connection's thread and then queues the next. The
// handler runs later, from the io_context, so this recursion does not deepen the stack. The
// references it captures have to stay valid until the io_context has stopped.
void accept(tcp::acceptor& acceptor, zel::sim::KernelSim& sim, const zel::sim::BasicAuth* auth,
            Connections& connections) {
  acceptor.async_accept([&acceptor, &sim, auth, &connections](boost::system::error_code ec, tcp::socket socket) {
    // Closing the acceptor aborts the pending accept; the is_open test covers one that had
    // completed just before the close. Any other error only skips this connection, and accepting
    // goes on.
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      // Counted before the thread exists: if the thread counted itself, a stop in between could
      // miss it and not wait.
      connections.started();
      std::thread(serve, std::make_unique<tcp::socket>(std::move(socket)), std::ref(sim), auth, std::ref(connections))
          .detach();
    }
    accept(acceptor, sim, auth, connections);
  });
}

// For mistakes on the command line, which get the synopsis as well; a StartFailure prints its
// message alone.
int usageError(const std::string& message) {
  std::cerr << "zel-kernel-sim: " << message << "\n\n"
            << zel::cli::usageSynopsis(zel::sim::toolDoc()) << "(zel-kernel-sim --help for more)\n";
  return zel::sim::kBadArguments;
}

// What ends a start that cannot go on: the exit code and what stderr says after the name.
struct StartFailure {
  zel::sim::Exit code;
  std::string message;
};

// "127.0.0.1:3773", "[::1]:3773"
std::string hostPort(const asio::ip::address& address, unsigned short port) {
  return zel::joinHostPort(address.to_string(), port);
}

zel::sim::Settings readSettings(int argc, char** argv) {
  // words owns the text that the argument pointers refer to, so it is a named variable that lives
  // until parsing is done.
  std::vector<std::string> words = zel::utf8Arguments(argc, argv);
  return zel::sim::parseCommandLine(std::span<char* const>(zel::tools::argumentPointers(words)));
}

std::optional<zel::sim::BasicAuth> requiredCredentials(const zel::sim::Settings& settings) {
  // No user means no check: the empty optional becomes the null auth pointer that the connection
  // threads test.
  if (settings.user.empty()) return std::nullopt;
  try {
    return zel::sim::BasicAuth::fromArgument(settings.user);
  } catch (const std::exception& e) {
    // main catches only CommandLineError and StartFailure, so any other exception has to be turned
    // into one of them here.
    throw StartFailure{zel::sim::kBadArguments, e.what()};
  }
}

// The kernel's state from the data file, or from the built-in sample without one.
std::unique_ptr<zel::sim::KernelSim> loadKernel(const zel::sim::Settings& settings) {
  try {
    zel::Json data;
    if (settings.dataFile.empty()) {
      data = zel::sim::KernelSim::sampleData();
    } else {
      std::ifstream in(zel::tools::argumentPath(settings.dataFile));
      if (!in) throw StartFailure{zel::sim::kBadArguments, "cannot read " + settings.dataFile};
      data = zel::Json::parse(in);
    }
    auto sim = std::make_unique<zel::sim::KernelSim>(data);
    if (!settings.sessions) sim->switchSessionsOff();
    return sim;
  } catch (const StartFailure&) {
    throw;
  } catch (const std::exception& e) {
    // Text that is not JSON and data that KernelSim does not accept both end here, with the source
    // named in front, as in "built-in data: ..." when no file was given.
    throw StartFailure{zel::sim::kBadArguments,
                       (settings.dataFile.empty() ? "built-in data" : settings.dataFile) + ": " + e.what()};
  }
}

void listenOn(tcp::acceptor& acceptor, const asio::ip::address& address, int port) {
  try {
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol());
    // The options need the socket that open creates, and one that affects binding works only if
    // set before bind.
    zel::sim::setListeningOptions(acceptor);
    acceptor.bind(endpoint);
    acceptor.listen();
  } catch (const std::exception& e) {
    throw StartFailure{zel::sim::kCannotListen,
                       "cannot listen on " + hostPort(address, static_cast<unsigned short>(port)) + ": " + e.what()};
  }
}

// Serves until SIGINT or SIGTERM, then waits for the connections under way.
int serve(const zel::sim::Settings& settings) {
  // Address, credentials, data and log are settled before the port is opened, so a start that
  // fails on one of them never listens. A bad address is thrown as a CommandLineError and so
  // prints the synopsis too.
  boost::system::error_code addressError;
  const asio::ip::address address = asio::ip::make_address(settings.bind, addressError);
  if (addressError) throw zel::cli::CommandLineError("bad address '" + settings.bind + "' (an IPv4 or IPv6 address)");
  const std::optional<zel::sim::BasicAuth> auth = requiredCredentials(settings);
  const std::unique_ptr<zel::sim::KernelSim> sim = loadKernel(settings);
  std::ofstream log;
  if (!settings.logFile.empty()) {
    log.open(zel::tools::argumentPath(settings.logFile), std::ios::out | std::ios::trunc);
    if (!log) throw StartFailure{zel::sim::kBadArguments, "cannot write " + settings.logFile};
    sim->setLog(&log);
  }

  asio::io_context ioc;
  tcp::acceptor acceptor(ioc);
  listenOn(acceptor, address, settings.port);
  Connections connections;
  asio::signal_set signals(ioc, SIGINT, SIGTERM);
  // Runs as an ordinary handler inside ioc.run, not in signal context, so it may close the
  // acceptor. The stop makes run return even if handlers are still queued.
  signals.async_wait([&](boost::system::error_code, int) {
    boost::system::error_code ec;
    acceptor.close(ec);
    ioc.stop();
  });
  // On POSIX systems, writing to a connection that the client has closed raises SIGPIPE, which by
  // default ends the process; ignored, it becomes an error code that ends just that connection.
  zel::sim::ignoreBrokenPipes();
  accept(acceptor, *sim, auth ? &*auth : nullptr, connections);
  // The port is read back from the acceptor: with port 0 the system chooses one, and this line
  // shows which. std::endl flushes, so a program waiting for the line gets it at once.
  std::cout << "listening on " << hostPort(address, acceptor.local_endpoint().port()) << std::endl;
  ioc.run();
  // The threads are detached and use sim, auth and connections, which belong to this call, so they
  // have to be finished before it returns.
  connections.stopAndWait();
  // log is declared after sim and so destroyed before it; this keeps sim from holding a pointer to
  // a stream that is gone.
  sim->setLog(nullptr);
  return zel::sim::kStopped;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Inside the try, so that bad arguments end in usageError. Help and version return before any
    // data is loaded, and help wins if both are given.
    const zel::sim::Settings settings = readSettings(argc, argv);
    if (settings.help) {
      zel::cli::writeHelp(std::cout, zel::sim::toolDoc());
      return EXIT_SUCCESS;
    }
    if (settings.version) {
      std::cout << "zel-kernel-sim " << zel::kVersion << '\n';
      return EXIT_SUCCESS;
    }
    return serve(settings);
  } catch (const zel::cli::CommandLineError& e) {
    return usageError(e.what());
  } catch (const StartFailure& failure) {
    std::cerr << "zel-kernel-sim: " << failure.message << "\n";
    return failure.code;
  }
}
