/*
 * Replaces the file's permission bits outright, whatever they were, and throws when chmod fails,
 * so a test stops there.
 */
#include "FileAccess.h"

#include <sys/stat.h>

#include <stdexcept>

namespace zeltest {
namespace {

void setMode(const std::filesystem::path& file, mode_t mode) {
  if (::chmod(file.c_str(), mode) != 0) throw std::runtime_error("chmod failed on " + file.string());
}

}  // namespace

void restrictToOwner(const std::filesystem::path& file) { setMode(file, 0600); }
void openToEverybody(const std::filesystem::path& file) { setMode(file, 0644); }

}  // namespace zeltest
