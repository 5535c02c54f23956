#include "Environment.h"

#include <stdlib.h>

namespace zeltest {

// The C runtime's copy, which getenv reads; an empty value removes the variable.
void setEnv(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }
void unsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace zeltest
