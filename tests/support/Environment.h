// Setting and removing environment variables in a test, the same way on every platform.
#pragma once

#include <string>

namespace zeltest {

void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);

}  // namespace zeltest
