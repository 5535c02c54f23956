// The tool's last source of credentials: the dialog, for a run with a display and no terminal.
#pragma once

#include "client/auth/CredentialSources.h"

namespace zel::front {

SourceAnswer fromDialog(const CredentialRequest& request, Credentials& out);

// What the tool asks when a server wants credentials: ~/.netrc, the terminal, the dialog.
CredentialPrompt toolPrompt();

}  // namespace zel::front
