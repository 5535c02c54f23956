#include "DialogCredentials.h"

#include "ui/CredentialDialog.h"

namespace zel::front {

SourceAnswer fromDialog(const CredentialRequest& request, Credentials& out) {
  Credentials given;
  switch (ui::askCredentialsInDialog(std::string(request.target), std::string(request.realm), request.proxy, given.user,
                                     given.password)) {
    case ui::DialogAnswer::Given:
      out = given;
      return SourceAnswer::Given;
    case ui::DialogAnswer::Declined:
      return SourceAnswer::Declined;
    case ui::DialogAnswer::NoGui:
      break;
  }
  return SourceAnswer::Unavailable;
}

CredentialPrompt toolPrompt() { return promptFrom({&fromTerminal, fromNetrc(), &fromDialog}); }

}  // namespace zel::front
