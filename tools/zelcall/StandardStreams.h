// zelcall's standard output, error and input, through the C library's stdout, stderr and stdin.
// The streams are made when first used: <iostream>'s standard objects, with the C++ locale under
// them, would be made at every start, which costs `zelcall --version` a sixth of its time.
#pragma once

#include <ostream>
#include <string>

namespace zel::zelcall {

// Written straight through to stdout, as std::cout writes when it is synchronised with stdio.
std::ostream& standardOutput();
// Written straight through to stderr, each output flushed (unit-buffered), as std::cerr.
std::ostream& standardError();
// Everything on standard input, to its end.
std::string readStandardInput();

}  // namespace zel::zelcall
