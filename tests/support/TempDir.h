// A fresh directory for one test's files, removed with the object.
#pragma once

#include <filesystem>
#include <string>

namespace zeltest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Writes a file in the directory; its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// A whole file as it is, bytes unchanged; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

}  // namespace zeltest
