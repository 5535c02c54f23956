// A kernel for the tool's end-to-end tests: the scripted test server answering the identity,
// variable and script services from a small in-memory state, decoding requests with the test
// side's own SOAP view (not the client's codec). It records every call as
// "Operation(Name=value, ...)" in arrival order.
#pragma once

#include "TestKernel.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zeltest {

struct FakeVariable {
  std::string name;
  std::string type;   // "vtBoolean", "vtInteger", "vtFloat", "vtString", "vtVariant", "vtArray"
  std::string value;  // as last written, in its wire text
};

struct FakeScript {
  std::string name;
  std::string output;  // UTF-8
};

class FakeKernel {
 public:
  FakeKernel();

  std::uint16_t version = 0x0204;
  std::map<std::uint16_t, FakeVariable> variables;
  std::map<std::uint16_t, FakeScript> scripts;
  std::set<std::uint16_t> refuseWrites;  // writes to these IDs answer a fault
  bool goneAfterProbe = false;           // every call after GetKernelVersion loses its connection
  // The kernel acts on the dropAtCall-th call of dropOperation (counting from 1; it is recorded)
  // and then drops the connection without an answer.
  std::string dropOperation;
  std::size_t dropAtCall = 0;

  [[nodiscard]] std::uint16_t port() const { return server_.port(); }
  [[nodiscard]] std::vector<std::string> calls() const;
  [[nodiscard]] std::size_t callCount(std::string_view operation) const;
  [[nodiscard]] TestKernel& server() { return server_; }

 private:
  Reply answer(const Request& request);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  TestKernel server_;
};

}  // namespace zeltest
