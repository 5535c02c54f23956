// zelcall's verbs: get, set and run a variable or script by its name or ID, through the kernel
// facade, with the name resolution and the text conversions of ZELCommand's -SET and -RUN
// (access/); watch and wait follow variables (ZelcallWatch.h).
#pragma once

#include "ZelcallOptions.h"
#include "ZelcallVerbDocs.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace zel::zelcall {

// Options that belong to verbs (--json to get and watch, --no-wait to run, --count to watch, ...)
// given with another verb or
// with a generic call (verb nullopt): throws cli::CommandLineError.
void requireVerbOptions(std::optional<Verb> verb, const Settings& settings);

// Runs the verb with the words after it against the kernel at the target: what it prints goes
// to out, each failure, naming its variable or script, to tell (without "zelcall: "). get and
// set go on after a failure of one variable and stop at a transport failure or an answer that
// cannot be read. Returns 0, or the exit code of the first failure. Throws
// cli::CommandLineError for words that do not fit the verb, before anything is sent.
int runVerb(Verb verb, std::span<const std::string> words, const Settings& settings, const Target& target,
            std::FILE* out, const std::function<void(const std::string&)>& tell);

}  // namespace zel::zelcall
