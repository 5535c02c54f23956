#!/usr/bin/env bash
# The Windows installer and portable zip, made from a Windows build (targets installer and
# portable-zip) and tried under Wine: a silent install, its files and its entry in the list of
# installed programs, the installed programs against a Linux simulator, the PATH option with
# each kind of PATH the user may have, a silent uninstall that leaves nothing behind, and the
# zip's programs.
#   check-windows-package.sh WINDOWS-BUILD SCRATCH [LINUX-BUILD]
# scripts/test-windows runs it with its WINEPREFIX and its kept wineserver. Without a Linux build
# (for its zel-kernel-sim) the calls to a kernel are skipped, and it says so.
set -euo pipefail
[[ -n ${WINEPREFIX:-} && -f $WINEPREFIX/system.reg ]] ||
  { echo "check-windows-package: WINEPREFIX names no Wine prefix" >&2; exit 1; }
rm -rf "$2"
mkdir -p "$2"
# Absolute: the zip is unpacked from another folder, and Wine is handed the paths.
windows=$(cd "$1" && pwd) scratch=$(cd "$2" && pwd) linux=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

failures=0
fail() {
  echo "check-windows-package: FAILED: $*" >&2
  failures=$((failures + 1))
}

cmake --build "$windows" --target installer portable-zip >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; echo "check-windows-package: the packages did not build" >&2; exit 1; }
version=$(sed -n 's/.*kVersion = "\(.*\)";/\1/p' "$windows/generated/zel/Version.h")
installer=$windows/ZELCommand-$version-windows-x64-setup.exe
zip=$windows/ZELCommand-$version-windows-x64.zip
stage=$windows/package-windows/ZELCommand-$version-windows-x64
for f in "$installer" "$zip"; do
  [[ -f $f ]] || { echo "check-windows-package: no $f" >&2; exit 1; }
done

folder='C:\Program Files\ZELCommand'
folder_unix="$WINEPREFIX/drive_c/Program Files/ZELCommand"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZELCommand'
files=(LICENSE.txt README.txt ZELCommand.exe uninstall.exe zel-kernel-sim.exe zelcall.exe)

# The data of one registry value (TYPE DATA with --typed), or status 1 when it is not there.
reg_value() {
  local out line
  out=$(wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r') || return 1
  line=$(grep -m1 "^    $2    REG_" <<<"$out") || return 1
  line=${line#    "$2"    }
  if [[ ${3:-} == --typed ]]; then echo "${line%%    *} ${line#*    }"; else echo "${line#*    }"; fi
}
key_exists() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
# The user's Path as "TYPE DATA", or <absent>.
user_path() { reg_value 'HKCU\Environment' Path --typed || echo '<absent>'; }
set_user_path() {
  if [[ $1 == '<absent>' ]]; then
    wine reg delete 'HKCU\Environment' /v Path /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg add 'HKCU\Environment' /v Path /t "${1%% *}" /d "${1#* }" /f </dev/null >/dev/null
  fi
}

# The uninstaller starts a copy of itself in %TEMP% (Un.exe) and returns at once; the copy does
# the work and deletes the uninstall key last. Done when the key is gone and no copy runs.
uninstaller_running() { winedbg --command 'info proc' </dev/null 2>/dev/null | grep -qiE "'Un(_[A-Z])?\.exe'"; }
uninstall() {
  local deadline=$((SECONDS + 120)) code=0
  wine "$folder\\uninstall.exe" /S </dev/null || code=$?
  ((code == 0)) || fail "$1: uninstall.exe /S exited with $code"
  while key_exists "$key" || uninstaller_running; do
    if ((SECONDS > deadline)); then
      fail "$1: the uninstall had not finished after 120 s"
      return
    fi
    sleep 0.2
  done
  [[ ! -e $folder_unix ]] || fail "$1: left in Program Files: $(ls -A "$folder_unix")"
  ! key_exists "$key" || fail "$1: the uninstall key is still there"
}

# A prefix that holds an installation already would hide what this one does.
if key_exists "$key" || [[ -e $folder_unix ]]; then
  echo "check-windows-package: ZELCommand is installed in $WINEPREFIX already" >&2
  exit 1
fi
path_before_test=$(user_path)

# --- A silent install without the PATH option ------------------------------------------------
started=$SECONDS
set_user_path '<absent>'
code=0
wine "$installer" /S </dev/null || code=$?
((code == 0)) || fail "installer /S exited with $code"
got=$(cd "$folder_unix" 2>/dev/null && ls -A | LC_ALL=C sort | tr '\n' ' ' || true)
[[ $got == "${files[*]} " ]] || fail "the installed files are '$got', not '${files[*]}'"
for f in ZELCommand.exe zelcall.exe zel-kernel-sim.exe README.txt LICENSE.txt; do
  cmp -s "$stage/$f" "$folder_unix/$f" || fail "$f installed is not the packaged one"
done
for f in ZELCommand.exe zelcall.exe zel-kernel-sim.exe; do
  if x86_64-w64-mingw32-objdump -h "$folder_unix/$f" | grep -q '\.debug_'; then
    fail "$f installed with debug sections (not stripped)"
  fi
done
grep -q $'Copyright (c) 2026 The ZELCommand developers\r$' "$folder_unix/LICENSE.txt" ||
  fail "LICENSE.txt lacks the copyright line with a CRLF line end"

size_kb=$(($(cat "$folder_unix"/* | wc -c) / 1024))
estimated=$(reg_value "$key" EstimatedSize || true)
((estimated >= size_kb - 8 && estimated <= size_kb + 8)) 2>/dev/null ||
  fail "EstimatedSize is '$estimated', the files take $size_kb KB"
while IFS='|' read -r -u 3 name expected; do
  got=$(reg_value "$key" "$name" --typed) || { fail "the uninstall key lacks $name"; continue; }
  [[ $got == "$expected" ]] || fail "$name is '$got', not '$expected'"
done 3<<EOF
DisplayName|REG_SZ ZELCommand
DisplayVersion|REG_SZ $version
Publisher|REG_SZ The ZELCommand developers
InstallLocation|REG_SZ $folder
DisplayIcon|REG_SZ $folder\\ZELCommand.exe,0
UninstallString|REG_SZ "$folder\\uninstall.exe"
QuietUninstallString|REG_SZ "$folder\\uninstall.exe" /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
[[ $(user_path) == '<absent>' ]] || fail "an install without /PATH=1 changed the PATH: $(user_path)"

# The installed programs. ZELCommand.exe is a GUI-subsystem program: its --version still
# reaches a redirected stdout.
for program in ZELCommand zelcall zel-kernel-sim; do
  got=$(wine "$folder\\$program.exe" --version </dev/null 2>"$scratch/stderr" | tr -d '\r') || true
  [[ $got == "$program $version" ]] || fail "installed $program.exe --version: '$got' $(cat "$scratch/stderr")"
done
if [[ -x $linux/tools/zel-kernel-sim ]]; then
  source "$source_dir/tests/support/kernel-sim.sh"
  start_kernel_sim "$linux/tools/zel-kernel-sim" "$scratch/sim.out"
  while IFS='|' read -r -u 3 program arguments expected; do
    read -ra words <<<"$arguments"
    code=0
    got=$(wine "$folder\\$program.exe" -P "$sim_port" "${words[@]}" </dev/null 2>"$scratch/stderr") || code=$?
    got=${got//$'\r'/} # the C runtime's text mode
    [[ $code == 0 && $got == "$expected" ]] ||
      fail "installed $program.exe $arguments: exit $code, '$got' $(cat "$scratch/stderr")"
  done 3<<'EOF'
zelcall|IZELSimpleKernel GetKernelVersion|{"result":516}
ZELCommand|-Q -S Kitchen 1|
zelcall|IZELVariableManager ReadVariableBoolean VariableID=12345|{"result":true}
EOF
else
  echo "check-windows-package: no Linux build with tools/zel-kernel-sim, so the installed programs called no kernel" >&2
fi
uninstall "the install without /PATH"
[[ $(user_path) == '<absent>' ]] || fail "the uninstall changed the PATH: $(user_path)"
echo "check-windows-package: install, programs and uninstall: $((SECONDS - started)) s"

# --- The PATH option: per kind of PATH, what the install leaves and what the uninstall ---------
started=$SECONDS
long=$(printf 'C:\\Tools\\%04d;' $(seq 1 80)) # 1120 characters: more than NSIS reads whole
near=${long:0:1000}                           # readable, but with the folder too long to write
# In the table: @before@ the PATH before the install, @folder@ the program folder.
expand() {
  local v=${1//@before@/$before}
  v=${v//@long@/$long}
  v=${v//@near@/$near}
  echo "${v//@folder@/$folder}"
}
while IFS='|' read -r -u 3 case before exit_expected after_install after_uninstall; do
  before=$(expand "$before")
  set_user_path "$before"
  code=0
  wine "$installer" /S /PATH=1 </dev/null || code=$?
  ((code == exit_expected)) || fail "$case: installer /S /PATH=1 exited with $code, not $exit_expected"
  [[ -f $folder_unix/zelcall.exe ]] || fail "$case: no zelcall.exe installed"
  expected=$(expand "$after_install")
  got=$(user_path)
  [[ $got == "$expected" ]] || fail "$case: after the install the PATH is '$got', not '$expected'"
  uninstall "$case"
  expected=$(expand "$after_uninstall")
  got=$(user_path)
  [[ $got == "$expected" ]] || fail "$case: after the uninstall the PATH is '$got', not '$expected'"
done 3<<'EOF'
no PATH before|<absent>|0|REG_EXPAND_SZ @folder@|<absent>
a PATH with a variable in it|REG_EXPAND_SZ C:\Tools;%USERPROFILE%\bin|0|REG_EXPAND_SZ C:\Tools;%USERPROFILE%\bin;@folder@|@before@
a plain string PATH ending in ";"|REG_SZ C:\Tools;|0|REG_EXPAND_SZ C:\Tools;@folder@|REG_EXPAND_SZ C:\Tools
a PATH naming the folder already|REG_SZ c:\program files\zelcommand\;C:\Tools|0|@before@|REG_EXPAND_SZ C:\Tools
a PATH longer than NSIS reads|REG_EXPAND_SZ @long@|3|@before@|@before@
a PATH the folder would make too long|REG_EXPAND_SZ @near@|3|@before@|@before@
EOF

# A /PATH= that is neither 1 nor 0 installs nothing (NSIS's exit status for an abort is 2).
code=0
wine "$installer" /S /PATH=yes </dev/null || code=$?
((code == 2)) || fail "installer /S /PATH=yes exited with $code, not 2"
if key_exists "$key" || [[ -e $folder_unix/uninstall.exe ]]; then
  fail "installer /S /PATH=yes installed something"
  uninstall "the refused /PATH=yes"
fi
set_user_path "$path_before_test"
echo "check-windows-package: the PATH option: $((SECONDS - started)) s"

# --- The portable zip: one top folder, the same files, programs that run from there ----------
mkdir -p "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
top=ZELCommand-$version-windows-x64
got=$(cd "$scratch/zip" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf "./$top/%s " LICENSE.txt README.txt ZELCommand.exe zel-kernel-sim.exe zelcall.exe)
[[ $got == "$expected" ]] || fail "the zip holds '$got', not '$expected'"
for program in ZELCommand zelcall zel-kernel-sim; do
  cmp -s "$stage/$program.exe" "$scratch/zip/$top/$program.exe" || fail "$program.exe in the zip is not the packaged one"
  got=$(wine "$scratch/zip/$top/$program.exe" --version </dev/null 2>&1 | tr -d '\r') || true
  [[ $got == "$program $version" ]] || fail "$program.exe --version from the zip: '$got'"
done

if ((failures > 0)); then
  echo "check-windows-package: $failures failures" >&2
  exit 1
fi
echo "check-windows-package: $(basename "$installer") installs, runs and uninstalls cleanly; $(basename "$zip") runs"
