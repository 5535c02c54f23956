#include "StandardStreams.h"

#include <cstdio>
#include <streambuf>

namespace zel::zelcall {
namespace {

// A stream buffer that keeps nothing: each character goes to the C stream at once, so that the
// output keeps its order with what is written through stdio.
class CFileBuffer final : public std::streambuf {
 public:
  explicit CFileBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

struct CFileStream {
  CFileStream(std::FILE* file, bool unitBuffered) : buffer(file), stream(&buffer) {
    if (unitBuffered) stream.setf(std::ios::unitbuf);
  }
  CFileBuffer buffer;
  std::ostream stream;
};

}  // namespace

std::ostream& standardOutput() {
  static CFileStream out(stdout, false);
  return out.stream;
}

std::ostream& standardError() {
  static CFileStream err(stderr, true);
  return err.stream;
}

std::string readStandardInput() {
  std::string text;
  char chunk[16384];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) text.append(chunk, n);
  return text;
}

}  // namespace zel::zelcall
