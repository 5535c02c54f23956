#include "Serving.h"

#include <winsock2.h>
#include <windows.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

namespace zel::sim {

// A shutdown alone need not wake a thread blocked in a read on Windows: its calls in progress
// on the socket are cancelled as well, and end with an error.
void Connections::cutOff(Handle handle) {
  const SOCKET socket = handle;
  ::shutdown(socket, SD_BOTH);
  ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

// SO_REUSEADDR on Windows would let the socket bind a port that another one listens on: the port
// is taken for this socket alone instead, so that a second simulator on it fails as on POSIX.
void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor) {
  const BOOL one = TRUE;
  if (::setsockopt(acceptor.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                   sizeof one) != 0)
    throw boost::system::system_error(::WSAGetLastError(), boost::asio::error::get_system_category(), "set_option");
}

// Windows raises no signal for a write to a connection that is gone: the write fails.
void ignoreBrokenPipes() {}

}  // namespace zel::sim
