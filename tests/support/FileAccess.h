// Who may read a test's file, set the way the system says it: a file mode on POSIX systems, an
// access list on Windows. For the checks that refuse a secret others can read.
#pragma once

#include <filesystem>

namespace zeltest {

// Only the file's owner may read and write it (chmod 600; an access list of the owner alone).
void restrictToOwner(const std::filesystem::path& file);
// Everybody may read the file too (chmod 644; Everyone added to the access list).
void openToEverybody(const std::filesystem::path& file);

}  // namespace zeltest
