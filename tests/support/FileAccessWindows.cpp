/*
 * Builds a file's access list from nothing: the user's SID is copied out of the process token, put
 * into an entry, made into an ACL and written to the file by its name. Both public functions take
 * this one path and differ only in whether the entry for Everyone counts.
 */
#include "FileAccess.h"

#include <windows.h>
#include <aclapi.h>

#include <stdexcept>
#include <vector>

namespace zeltest {
namespace {

// The SID of the user the test runs as.
std::vector<BYTE> currentUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) throw std::runtime_error("no process token");
  // The first query has no buffer and fails by design; it only fills in the size that the second
  // one needs.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool ok = ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE;
  ::CloseHandle(token);
  if (!ok) throw std::runtime_error("no user in the process token");
  // Sid points into buffer, so its bytes are copied out before buffer goes away on return.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const BYTE*>(sid);
  return {bytes, bytes + ::GetLengthSid(sid)};
}

// Replaces the file's access list with the entries given, nothing inherited.
void setAccess(const std::filesystem::path& file, bool everybodyReads) {
  // The entries hold bare pointers to user and world, so both must live until the ACL is made.
  std::vector<BYTE> user = currentUser();
  BYTE world[SECURITY_MAX_SID_SIZE];
  DWORD worldSize = sizeof world;
  ::CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize);
  EXPLICIT_ACCESSW entries[2]{};
  entries[0].grfAccessPermissions = GENERIC_ALL;
  entries[0].grfAccessMode = SET_ACCESS;
  entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[0].Trustee.TrusteeType = TRUSTEE_IS_USER;
  entries[0].Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.data());
  entries[1].grfAccessPermissions = GENERIC_READ;
  entries[1].grfAccessMode = SET_ACCESS;
  entries[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[1].Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entries[1].Trustee.ptstrName = reinterpret_cast<LPWSTR>(world);
  ACL* acl = nullptr;
  // With a count of 1 the Everyone entry is filled in but not read; the null old list means
  // nothing is merged in.
  if (::SetEntriesInAclW(everybodyReads ? 2 : 1, entries, nullptr, &acl) != ERROR_SUCCESS)
    throw std::runtime_error("cannot make an access list");
  std::wstring name = file.wstring();
  // Without the PROTECTED flag the directory's inheritable entries would join the list and could
  // let others read.
  const DWORD error = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, acl, nullptr);
  ::LocalFree(acl);
  if (error != ERROR_SUCCESS) throw std::runtime_error("cannot set the access list of " + file.string());
}

}  // namespace

void restrictToOwner(const std::filesystem::path& file) { setAccess(file, false); }
void openToEverybody(const std::filesystem::path& file) { setAccess(file, true); }

}  // namespace zeltest
