// Reads SOAP 1.1 rpc/encoded envelopes into the slots a table entry describes, as the bytes
// arrive: the response is never held whole and no tree of it is built.
#pragma once

#include "CallSlots.h"
#include "SoapWriter.h"
#include "client/types/Service.h"
#include "client/types/TypeCatalogue.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// One response read piece by piece into the result slot, the in-out argument slots and the
// header list. Derived records and header records are looked up in the catalogue.
class ResponseReader {
 public:
  // expectedBytes: the body's length when the peer announced it (0: unknown).
  ResponseReader(const TypeCatalogue& catalogue, const ServiceInfo& service, const OperationInfo& op, void* resultSlot,
                 std::span<const Argument> args, std::vector<ReceivedHeader>& headers, const ReadLimits& limits = {},
                 std::size_t expectedBytes = 0);
  ~ResponseReader();
  ResponseReader(const ResponseReader&) = delete;
  ResponseReader& operator=(const ResponseReader&) = delete;

  // The body's length, once the peer has announced it.
  void expect(std::size_t bytes) noexcept;
  // The next bytes of the body. What goes wrong is kept for finish(): the body is read to its
  // end whatever it holds, so the connection stays usable.
  void feed(std::string_view bytes) noexcept;
  // The end of the body: throws FaultError, ResponseError or ConversionError, the first found
  // in the order the envelope is read (malformed XML before anything else).
  void finish();

  // The most that reading has held at once, in bytes, and what it may hold by now.
  [[nodiscard]] std::size_t bytesMade() const noexcept;
  [[nodiscard]] std::size_t byteLimit() const noexcept;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A whole response at once (tests, tools).
void readResponse(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                  const OperationInfo& op, void* resultSlot, std::span<const Argument> args,
                  std::vector<ReceivedHeader>& headers, const ReadLimits& limits = {});

// Reads one value of the given type from an XML fragment whose document element is the value
// (for tests and tools).
void readValueFromXml(std::string& xml, const TypeCatalogue& catalogue, const TypeInfo& type, void* slot,
                      const ReadLimits& limits = {});

}  // namespace zel
