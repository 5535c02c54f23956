// _netrc or .netrc on Windows: in %HOME%, then %USERPROFILE%, as curl looks. A file whose
// access control list lets Everyone, Authenticated Users or Users read it is not used.
#include "Netrc.h"
#include "client/sys/WindowsText.h"

#include <aclapi.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

namespace zel::netrc_system {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const noexcept { ::CloseHandle(h); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct LocalFreer {
  void operator()(void* p) const noexcept { ::LocalFree(p); }
};

// One of the three groups whose read access makes the file no secret.
AccessEntry::Trustee trusteeOf(PSID sid) {
  using T = AccessEntry::Trustee;
  constexpr struct {
    WELL_KNOWN_SID_TYPE type;
    T trustee;
  } kGroups[] = {
      {WinWorldSid, T::Everyone}, {WinAuthenticatedUserSid, T::AuthenticatedUsers}, {WinBuiltinUsersSid, T::Users}};
  for (const auto& group : kGroups) {
    BYTE known[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof known;
    if (::CreateWellKnownSid(group.type, nullptr, known, &size) && ::EqualSid(sid, known)) return group.trustee;
  }
  return T::Other;
}

// The file's DACL as the read check needs it. False when it cannot be read.
bool accessListOf(HANDLE file, std::vector<AccessEntry>& entries) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  const std::unique_ptr<void, LocalFreer> owned(descriptor);
  if (dacl == nullptr) {
    // No list: everyone may do everything.
    entries.push_back({AccessEntry::Kind::Allow, AccessEntry::Trustee::Everyone, true, false});
    return true;
  }
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    AccessEntry entry;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      entry.kind = AccessEntry::Kind::Allow;
    } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
      entry.kind = AccessEntry::Kind::Deny;
    } else {
      continue;  // object and conditional entries do not occur on plain files
    }
    // Both kinds share the layout: header, mask, then the SID.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    ACCESS_MASK mask = allowed->Mask;
    ::MapGenericMask(&mask, &mapping);
    entry.read = (mask & FILE_READ_DATA) != 0;
    entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    entry.trustee = trusteeOf(&allowed->SidStart);
    entries.push_back(entry);
  }
  return true;
}

}  // namespace

const NetrcPlaces& places() { return kWindowsNetrcPlaces; }

std::filesystem::path environment(const char* name) {
  const std::wstring wideName = wideFrom(name);
  const wchar_t* value = ::_wgetenv(wideName.c_str());
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path{};
}

// %HOME% and %USERPROFILE% are the places; Windows sets the latter for every logged-on user.
std::filesystem::path accountHome() { return {}; }

NetrcLookup::Status readPrivateFile(const std::filesystem::path& file, std::string& text) {
  const HANDLE opened = ::CreateFileW(file.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NetrcLookup::Status::Absent
                                                                          : NetrcLookup::Status::Unreadable;
  }
  const Handle handle(opened);
  LARGE_INTEGER size{};
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(handle.get(), &size))
    return NetrcLookup::Status::Unreadable;
  std::vector<AccessEntry> entries;
  if (!accessListOf(handle.get(), entries)) return NetrcLookup::Status::Unreadable;
  if (othersMayRead(entries)) return NetrcLookup::Status::Refused;
  text.reserve(static_cast<std::size_t>(size.QuadPart) + 1);
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(handle.get(), buffer, sizeof buffer, &n, nullptr)) {
      wipeMemory(buffer, sizeof buffer);
      return NetrcLookup::Status::Unreadable;
    }
    if (n == 0) break;
    text.append(buffer, n);
  }
  wipeMemory(buffer, sizeof buffer);
  return NetrcLookup::Status::Found;
}

std::string remedy(const std::filesystem::path&) { return "remove read access for others"; }

}  // namespace zel::netrc_system
