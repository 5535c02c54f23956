/*
 * Writes the two answers a service can give, a result or a fault, as SOAP text. Both return the
 * finished envelope as a string and send nothing.
 */
#include "ResponseWriter.h"

#include "client/soap/SoapEnvelope.h"
#include "client/xml/XmlText.h"

namespace zel {

std::string writeResponse(const ServiceInfo& service, const OperationInfo& op, const void* resultSlot,
                          std::span<const Argument> args) {
  return envelope::writeBodyElement(std::string(op.name) + "Response", service.nameSpace,
                                    [&](envelope::ValueOut& values) {
                                      if (op.result != nullptr) values.write("return", op.result(), resultSlot);
                                      // Indexes args by parameter position, so args needs an entry
                                      // for every parameter up to the last in-out one, not just
                                      // for the in-out ones.
                                      for (std::size_t i = 0; i < op.params.size(); ++i)
                                        if (op.params[i].inOut)
                                          values.write(op.params[i].name, op.params[i].type(), args[i].slot);
                                    });
}

std::string writeFault(std::string_view faultCode, std::string_view faultString, std::string_view detailXml) {
  std::string out(envelope::kStart);
  out += "  <SOAP-ENV:Body>\n    <SOAP-ENV:Fault>\n      <faultcode>";
  appendXmlText(out, faultCode);
  out += "</faultcode>\n      <faultstring>";
  appendXmlText(out, faultString);
  out += "</faultstring>\n";
  // Unlike the code and the string, the detail goes in unescaped: the caller must pass well-formed
  // XML. Empty detail leaves the element out.
  if (!detailXml.empty()) {
    out += "      <detail>";
    out += detailXml;
    out += "</detail>\n";
  }
  out += "    </SOAP-ENV:Fault>\n  </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
  return out;
}

}  // namespace zel
