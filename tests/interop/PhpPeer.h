// The PHP kernel peer as a process of a test: started on a free port with a data file, its
// call log read back, restarted when a test needs a fresh log or new data. Whether it can run
// here at all is PeerCheck.h's.
#pragma once

#include "Process.h"
#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelinterop {

class PhpPeer {
 public:
  // Starts the peer with the data file's text; throws when it does not come up. With
  // exactDoubles PHP writes doubles with 17 significant digits instead of its default 14, so
  // that its answers lose nothing of what our requests carried.
  explicit PhpPeer(const std::string& data, bool exactDoubles = false);
  ~PhpPeer();
  PhpPeer(const PhpPeer&) = delete;
  PhpPeer& operator=(const PhpPeer&) = delete;

  // Stops the peer and starts it again with a new log (and new data when given), on the same
  // port: the kept state and the numbered request files of the old log are gone.
  void restart(const std::string& data = {});

  [[nodiscard]] std::uint16_t port() const { return port_; }
  // The peer's record of every call since its last start, one JSON object per call.
  [[nodiscard]] std::vector<nlohmann::json> calls() const;
  [[nodiscard]] std::size_t callCount() const;

 private:
  void start(const std::string& data);

  zeltest::TempDir dir_;
  std::unique_ptr<zeltest::Child> process_;
  std::uint16_t port_ = 0;
  int generation_ = 0;
  bool exactDoubles_ = false;
};

}  // namespace zelinterop
