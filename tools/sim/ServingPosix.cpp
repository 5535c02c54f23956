#include "Serving.h"

#include <sys/socket.h>

#include <csignal>

namespace zel::sim {

void Connections::cutOff(Handle handle) { ::shutdown(handle, SHUT_RDWR); }

// SO_REUSEADDR binds past connections in TIME_WAIT, never past a listening socket.
void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor) {
  acceptor.set_option(boost::asio::socket_base::reuse_address(true));
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace zel::sim
