// A build without expat (the Windows build): no reference to compare with.
#include "ExpatEvents.h"

namespace zeltest {

std::optional<bool> expatEvents(std::string_view, zel::XmlHandler&) { return std::nullopt; }

}  // namespace zeltest
