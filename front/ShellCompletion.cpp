/*
 * Builds a shell's completion script by filling an embedded template with text derived from the
 * option table, so a change to the table reaches the scripts without editing them here. The
 * placeholder names must match those in the templates.
 */
#include "ShellCompletion.h"

#include "Options.h"

#include "cli/Completion.h"
#include "cli/ScriptTemplate.h"
#include "embedded/ZELCommandBashTemplate.h"
#include "embedded/ZELCommandFishTemplate.h"
#include "embedded/ZELCommandZshTemplate.h"

#include <optional>
#include <string>

namespace zel::front {
namespace {

std::string bash() {
  return cli::filledTemplate(embedded::kZELCommandBashTemplate,
                             {{"OPTION_WORDS", cli::wordWalkCases(optionDocs(), optionSyntax(), cli::Shell::Bash)},
                              {"OPTIONS", cli::spellingList(optionDocs(), optionSyntax(), " ", false, false)}});
}

std::string zsh() {
  return cli::filledTemplate(embedded::kZELCommandZshTemplate,
                             {{"OPTION_WORDS", cli::wordWalkCases(optionDocs(), optionSyntax(), cli::Shell::Zsh)},
                              {"OPTIONS", cli::spellingList(optionDocs(), optionSyntax(), " ", false, false)}});
}

// Takes OFFERS, made by a generator for fish alone, where the other two shells take a plain list
// of spellings.
std::string fish() {
  return cli::filledTemplate(embedded::kZELCommandFishTemplate,
                             {{"OPTION_WORDS", cli::wordWalkCases(optionDocs(), optionSyntax(), cli::Shell::Fish)},
                              {"OFFERS", cli::fishOptionOffers(optionDocs(), optionSyntax())}});
}

}  // namespace

bool printCompletion(std::FILE* out, std::string_view shell) {
  const std::optional<cli::Shell> known = cli::shellNamed(shell);
  // Nothing has been written at this point, so the caller can still answer with its usage text.
  if (!known) return false;
  // Fish stands for whatever is neither Bash nor Zsh; a further shell in cli::Shell needs a branch
  // of its own.
  const std::string script = *known == cli::Shell::Bash ? bash() : *known == cli::Shell::Zsh ? zsh() : fish();
  std::fwrite(script.data(), 1, script.size(), out);
  return true;
}

}  // namespace zel::front
