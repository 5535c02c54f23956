// The envelope as the runtime's own server side (server/) needs it: the reader's and the
// writer's internals behind two calls. Not installed: no program outside the runtime uses it.
#pragma once

#include "SoapReader.h"
#include "client/types/TypeCatalogue.h"
#include "client/types/TypeInfo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::envelope {

// What every envelope the runtime writes starts with: the XML declaration and the Envelope
// element with its namespaces.
inline constexpr std::string_view kStart =
    "<?xml version=\"1.0\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">\n";

// The first element of an envelope's Body: the operation a request names.
class BodyElement {
 public:
  [[nodiscard]] virtual std::string_view localName() const = 0;
  [[nodiscard]] virtual std::string_view nameSpace() const = 0;
  // Reads the first child element of that local name into the slot; false when there is none.
  virtual bool readChild(std::string_view localName, const TypeInfo& type, void* slot) = 0;

 protected:
  ~BodyElement() = default;
};

// Parses the envelope in place (the buffer is modified) and hands the Body's first element to
// visit; an empty Body visits nothing. With a header list, the header records the catalogue
// registers are read into it; other header blocks are passed over. Throws ResponseError or
// ConversionError.
void readBodyElement(std::string& text, const TypeCatalogue& catalogue, const ReadLimits& limits,
                     const std::function<void(BodyElement&)>& visit, std::vector<ReceivedHeader>* headers = nullptr);

// Named values written into a Body element, records by reference.
class ValueOut {
 public:
  virtual void write(std::string_view name, const TypeInfo& type, const void* slot) = 0;

 protected:
  ~ValueOut() = default;
};

// An envelope whose Body holds one element in the namespace, with the values fill writes,
// followed by the records they refer to.
std::string writeBodyElement(std::string_view elementName, std::string_view nameSpace,
                             const std::function<void(ValueOut&)>& fill);

}  // namespace zel::envelope
