/*
 * Turns a recorded Fault element into the FaultError a caller catches, and quotes a recorded
 * element for use in a message.
 */
#include "SoapFault.h"

#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/types/ValueText.h"
#include "client/xml/XmlNames.h"

namespace zel {

std::string quotedXml(const XmlRecording& element) { return element.toXml(0, kMaxQuotedBytes); }

void throwFault(const XmlRecording& fault) {
  // The parts by their local names, without letter case; the last of a name counts.
  std::string_view code, str, actor;
  std::string detail;
  for (const auto& [at, name] : fault.children()) {
    const std::string_view local = localName(name);
    if (equalsIgnoreCase(local, "faultcode"))
      code = fault.textAt(at);
    else if (equalsIgnoreCase(local, "faultstring"))
      str = fault.textAt(at);
    else if (equalsIgnoreCase(local, "faultactor"))
      actor = fault.textAt(at);
    else if (equalsIgnoreCase(local, "detail"))
      detail = fault.toXml(at);
  }
  // The parts are copied into strings because the views point into the recording, which the error
  // outlives; a part the fault lacks stays empty.
  throw FaultError(std::string(str), std::string(code), std::string(actor), detail);
}

}  // namespace zel
