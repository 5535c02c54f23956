// Setting and removing environment variables in a test, the same way on every platform.
#pragma once

#include <string>

namespace zeltest {

void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);

// Whether the programs under test are Windows programs, whose locale is the ANSI code page and
// the regional settings instead of LC_ALL and its kin.
bool systemIsWindows();

// Whether the Windows programs run under Wine, whose emulation differs from Windows in a few
// documented places (a reset reads as the end of the stream; a file's access list follows its
// Unix mode bits and cannot take reading away from others). Always false on POSIX systems.
bool underWine();

}  // namespace zeltest
