// The synopsis forms written from an option table.
#include "cli/ToolDoc.h"

namespace zel::cli {

std::vector<std::string> synopsisForms(std::span<const OptionDoc> options, std::string_view mainOperands) {
  auto spelled = [](const OptionDoc& o, bool shortFirst) {
    std::string s = shortFirst && o.shortName != 0 ? std::string{'-', o.shortName} : "--" + std::string(o.longName);
    if (!o.valueName.empty()) s += ' ' + std::string(o.valueName);
    return s;
  };
  // The three kinds are gathered apart, since table order may mix them: `main` for bracketed
  // options, `forms` for those with a form of their own, `bare` for the alternatives on the last
  // line.
  std::string main, bare;
  std::vector<std::string> forms;
  for (const OptionDoc& o : options) {
    if (!o.form.own) {
      main += '[' + spelled(o, true) + "] ";
    } else if (o.valueName.empty() && o.form.operands.empty()) {
      bare += (bare.empty() ? "" : " | ") + spelled(o, false);
    } else {
      forms.push_back(spelled(o, false));
      if (!o.form.operands.empty()) forms.back() += ' ' + std::string(o.form.operands);
    }
  }
  main += mainOperands;
  // Each bracketed option leaves a space after it, which is left over when there are no operands.
  if (!main.empty() && main.back() == ' ') main.pop_back();
  // The main form goes first even when it is empty.
  forms.insert(forms.begin(), std::move(main));
  if (!bare.empty()) forms.push_back(std::move(bare));
  return forms;
}

}  // namespace zel::cli
