// The password file on Windows: what says who may read a file is its access list, and a file
// that grants reading to everybody, or to every user of the machine, is refused.
#include "BasicAuth.h"

#include "cli/CommandLineError.h"

#include "client/sys/WindowsText.h"

#include <windows.h>
#include <aclapi.h>

#include <array>
#include <memory>

namespace zel::sim {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const noexcept { ::CloseHandle(h); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void* p) const noexcept { ::LocalFree(p); }
};

// The groups whose members are more than the file's owner, as the access list names them.
struct Group {
  WELL_KNOWN_SID_TYPE sid;
  const char* name;
};
constexpr std::array kEverybody{Group{WinWorldSid, "Everyone"}, Group{WinAuthenticatedUserSid, "Authenticated Users"},
                                Group{WinBuiltinUsersSid, "Users"}};

constexpr ACCESS_MASK kReading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// The first of those groups that the access list lets read the file, or none. The entries are
// taken in their order, as the system checks them: a denial of reading before a grant holds.
const char* readableByEverybody(const ACL* acl) {
  if (acl == nullptr) return kEverybody[0].name;  // no access list at all: everybody may do anything
  struct GroupSid {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    ACCESS_MASK denied = 0;
  };
  std::array<GroupSid, kEverybody.size()> groups{};
  for (std::size_t g = 0; g < kEverybody.size(); ++g) {
    DWORD size = sizeof groups[g].sid;
    ::CreateWellKnownSid(kEverybody[g].sid, nullptr, groups[g].sid, &size);
  }
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* entry = nullptr;
    if (::GetAce(const_cast<ACL*>(acl), i, &entry) == FALSE) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;  // for what is made inside, not the file
    const bool allowed = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    if (!allowed && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    // Both kinds of entry have the same layout: header, mask, SID.
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    const PSID sid = const_cast<DWORD*>(&ace->SidStart);
    for (std::size_t g = 0; g < kEverybody.size(); ++g) {
      if (::EqualSid(sid, groups[g].sid) == FALSE) continue;
      if (allowed && (ace->Mask & kReading & ~groups[g].denied) != 0) return kEverybody[g].name;
      if (!allowed) groups[g].denied |= ace->Mask;
    }
  }
  return nullptr;
}

[[noreturn]] void cannotRead(const std::string& file, DWORD error) {
  throw cli::CommandLineError("cannot read the password file " + file + ": " + systemMessage(error));
}

// The name comes from the command line, in UTF-8. The handle is not
// inherited by child processes; a folder opens too, to be refused as one.
FileHandle open(const std::string& file) {
  const HANDLE h = ::CreateFileW(wideFrom(file).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) cannotRead(file, ::GetLastError());
  return FileHandle(h);
}

}  // namespace

std::string BasicAuth::readPasswordFile(const std::string& file) {
  const FileHandle handle = open(file);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle.get(), &info) == FALSE ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw cli::CommandLineError("the password file " + file + " is not a regular file");

  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (const DWORD error = ::GetSecurityInfo(handle.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            &acl, nullptr, &descriptor);
      error != ERROR_SUCCESS)
    cannotRead(file, error);
  const std::unique_ptr<void, LocalFreer> ownedDescriptor(descriptor);
  // As ssh does with keys: a password that others may read is no secret.
  if (const char* group = readableByEverybody(acl))
    throw cli::CommandLineError("the password file " + file + " can be read by others than its owner (" + group +
                                " may read it; icacls \"" + file + "\" /inheritance:r /grant:r %USERNAME%:F)");

  std::string text;
  char buf[4096];
  for (;;) {
    DWORD n = 0;
    if (::ReadFile(handle.get(), buf, sizeof buf, &n, nullptr) == FALSE) cannotRead(file, ::GetLastError());
    if (n == 0) break;
    text.append(buf, n);
  }
  return text;
}

}  // namespace zel::sim
