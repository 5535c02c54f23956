/*
 * Edits the calling process's own environment through the POSIX calls.
 */
#include "Environment.h"

#include <stdlib.h>

namespace zeltest {

// The 1 overwrites an existing value; an empty value leaves the variable defined.
void setEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }
bool systemIsWindows() { return false; }
bool underWine() { return false; }

}  // namespace zeltest
