/*
 * Parses a request envelope into the operation it names and one typed value per declared
 * parameter, filling the result from a callback that runs on the body's element.
 */
#include "RequestReader.h"

#include "client/soap/SoapEnvelope.h"

namespace zel {

ParsedRequest readRequest(std::string& body, const TypeCatalogue& catalogue, const ServiceInfo& service,
                          const ReadLimits& limits) {
  ParsedRequest request;
  envelope::readBodyElement(
      body, catalogue, limits,
      [&](envelope::BodyElement& call) {
        request.operationName = call.localName();
        request.operationNamespace = call.nameSpace();
        request.operation = service.find(request.operationName);
        // The names are already stored, so a caller can report the unknown operation; args stays
        // empty.
        if (request.operation == nullptr) return;
        for (const ParamInfo& p : request.operation->params) {
          AnyValue value(p.type());
          call.readChild(p.wireName, p.type(), value.slot());  // an absent parameter keeps its zero value
          request.args.push_back(std::move(value));
        }
      },
      &request.headers);
  return request;
}

}  // namespace zel
