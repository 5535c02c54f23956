// What the simulator's serving of HTTP needs of the system, beside Boost.Asio: the listening
// socket's options, a peer that goes away, and the open connections a stop must end. The
// system's part is one file per platform (ServingPosix.cpp, ServingWindows.cpp).
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <condition_variable>
#include <mutex>
#include <set>

namespace zel::sim {

// The open connections, each served by a thread of its own, so that a stop can end the reads
// they are blocked in and wait until every one of them is gone.
class Connections {
 public:
  using Handle = boost::asio::ip::tcp::socket::native_handle_type;

  // False once a stop has begun: the connection is then not served.
  bool add(Handle handle);
  // Removes and closes under the lock, so that a stop never touches a reused handle.
  void close(boost::asio::ip::tcp::socket& socket);
  void started();
  // Called once the connection's socket object is gone: nothing of it outlives a stop.
  void finished();
  // Ends every read and write in progress and waits until every connection has finished.
  void stopAndWait();

 private:
  // Ends the calls that a thread is blocked in on the connection.
  static void cutOff(Handle handle);

  std::mutex mutex_;
  std::condition_variable done_;
  std::set<Handle> handles_;
  int active_ = 0;
  bool stopping_ = false;
};

// Before the bind: a simulator started again takes its port at once, though connections of the
// one before may linger there, and a port that another socket listens on is refused to it.
void setListeningOptions(boost::asio::ip::tcp::acceptor& acceptor);

// A peer that goes away while an answer is written to it ends that write with an error, never
// the process.
void ignoreBrokenPipes();

}  // namespace zel::sim
