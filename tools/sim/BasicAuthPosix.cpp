/*
 * Reads the whole password file on POSIX systems, after checking its type and permissions; cutting
 * out the first line is left to the caller.
 */
#include "BasicAuth.h"

#include "cli/CommandLineError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zel::sim {
namespace {

// Closes the descriptor whichever way reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string BasicAuth::readPasswordFile(const std::string& file) {
  // Opened first and checked through the descriptor, so that the file examined is the very one
  // read, even if the path is pointed elsewhere meanwhile.
  const Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) throw cli::CommandLineError("cannot read the password file " + file + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw cli::CommandLineError("the password file " + file + " is not a regular file");
  // As ssh does with keys: a password that others may read is no secret.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0)
    throw cli::CommandLineError("the password file " + file + " can be read by others than its owner (chmod 600 it)");
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(d.fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw cli::CommandLineError("cannot read the password file " + file + ": " + std::strerror(errno));
    if (n == 0) break;
    // A read may return fewer bytes than asked for; only 0 means the end.
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace zel::sim
