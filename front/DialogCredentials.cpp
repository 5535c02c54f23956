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

// The user's own configuration first; then the terminal, for a run from a shell; the dialog
// last, for a run from a shortcut.
CredentialPrompt toolPrompt() { return promptFrom({fromNetrc(), &fromTerminal, &fromDialog}); }

}  // namespace zel::front
