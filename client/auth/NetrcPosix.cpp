// ~/.netrc on POSIX systems: $HOME or the passwd entry's home directory; a file that group or
// others may read (its mode) is not used.
#include "Netrc.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace zel::netrc_system {

const NetrcPlaces& places() { return kPosixNetrcPlaces; }

std::filesystem::path environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path{};
}

// pw_dir points into the local buffer, so the path is built, and the text copied, before the
// function returns.
std::filesystem::path accountHome() {
  // The re-entrant look-up: getpwuid's one buffer would be shared with other threads.
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer;
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  buffer.resize(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  // ERANGE means the entry did not fit, so the buffer doubles and the look-up runs again; from
  // 16384 bytes the last try has 1 MiB. After any failure found stays null and the result is an
  // empty path.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  const char* home = found != nullptr ? found->pw_dir : nullptr;
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::path{};
}

NetrcLookup::Status readPrivateFile(const std::filesystem::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file, or a path component that is no directory, counts as Absent; any other failure,
  // such as denied permission, is Unreadable.
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? NetrcLookup::Status::Absent : NetrcLookup::Status::Unreadable;
  struct stat st {};
  // fstat asks the open descriptor, not the path, so the type and mode tested belong to the very
  // file read below, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NetrcLookup::Status::Unreadable;
  }
  // Mode 0640 is refused for its group read bit; 0600 passes.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    ::close(fd);
    return NetrcLookup::Status::Refused;
  }
  // Reserving the whole size keeps append from reallocating, which would leave a copy of the
  // secrets in freed memory.
  text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      wipeMemory(buffer, sizeof buffer);
      return NetrcLookup::Status::Unreadable;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  wipeMemory(buffer, sizeof buffer);
  return NetrcLookup::Status::Found;
}

std::string remedy(const std::filesystem::path& file) { return "chmod 600 " + file.string(); }

}  // namespace zel::netrc_system
