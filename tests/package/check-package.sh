#!/usr/bin/env bash
# Builds the two Debian packages from the build tree (zelcommand: the programs; libzelcommand-dev:
# the library), checks what each declares and holds, unpacks both into a scratch root (dpkg -x)
# and uses them from there: --version of the three programs; the README's own build of a program
# against the library, with CMake and with pkg-config, run against the unpacked simulator. Last,
# lintian on both packages: no error and no warning that is not overridden.
set -euo pipefail
build=$1 source=$2 scratch=$3 with_ui=$4 prefix=$5
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "$*" >&2; exit 1; }
# The packages hold what the build installs, where it installs it: only a build for /usr lays
# them out as Debian does (the library folder lib/<arch>, not lib). In a build for another prefix
# lintian's warnings about that layout cannot be helped, so there only its errors fail the
# test; under CI, which must check the packages as they are made, such a build is an error.
strict=1
if [[ $prefix != /usr ]]; then
  why="this build installs under $prefix, and the Debian packages are laid out for /usr:"
  why+=" configure it with -DCMAKE_INSTALL_PREFIX=/usr (scripts/test and scripts/package do)"
  [[ ${CI:-} == true || ${CI:-} == 1 ]] && fail "$why"
  echo "note: $why; lintian's warnings are shown, not counted" >&2
  strict=0
fi
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup installs it)"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
programs_debs=("$scratch"/out/zelcommand_*.deb)
dev_debs=("$scratch"/out/libzelcommand-dev_*.deb)
[[ ${#programs_debs[@]} -eq 1 && -f ${programs_debs[0]} ]] || fail "no zelcommand package in $scratch/out"
[[ ${#dev_debs[@]} -eq 1 && -f ${dev_debs[0]} ]] || fail "no libzelcommand-dev package in $scratch/out"
[[ $(find "$scratch/out" -maxdepth 1 -name '*.deb' | wc -l) -eq 2 ]] || fail "other packages than the two: $(ls "$scratch/out")"
programs_deb=${programs_debs[0]} dev_deb=${dev_debs[0]}
field() { dpkg-deb --field "$1" "$2"; }
expect_field() {  # DEB FIELD PATTERN: the field matches the extended regular expression
  local got
  got=$(field "$1" "$2")
  grep -Eq "$3" <<<"$got" || fail "$(basename "$1"): $2 is '$got', not /$3/"
}

# What each package declares. The programs' dependencies come from their libraries: the C++
# runtime at least, and Qt's widgets for the window plugin.
expect_field "$programs_deb" Section '^utils$'
expect_field "$dev_deb" Section '^libdevel$'
expect_field "$programs_deb" Suggests '(^|, )bash-completion(,|$)'
expect_field "$programs_deb" Depends 'libstdc\+\+6'
if [[ $with_ui == 1 ]]; then
  expect_field "$programs_deb" Depends 'libqt6widgets6'
fi
for deb in "$programs_deb" "$dev_deb"; do
  expect_field "$deb" Source '^zelcommand$'
  expect_field "$deb" Version '^[0-9.]+-[0-9]+$'
  # A synopsis of its own, and a long description under it.
  [[ $(field "$deb" Description | wc -l) -ge 4 ]] || fail "$(basename "$deb"): no long description"
done
[[ $(field "$programs_deb" Description | head -1) != $(field "$dev_deb" Description | head -1) ]] ||
  fail "both packages have the same synopsis"

# Together the two hold exactly what `cmake --install` puts in place, each file in one of them;
# beside it, only their Debian documents and lintian's overrides.
plain=$scratch/plain
DESTDIR=$plain cmake --install "$build" --prefix /usr >/dev/null
(cd "$plain" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$scratch/installed.list"
for deb in "$programs_deb" "$dev_deb"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' |
    grep -Ev '^usr/share/(doc|lintian)/' || true
done | LC_ALL=C sort >"$scratch/packaged.list"
diff -u "$scratch/installed.list" "$scratch/packaged.list" >"$scratch/lists.diff" ||
  fail "the packages differ from cmake --install (+ packaged only, - installed only; an install() rule without a packaged COMPONENT?):
$(cat "$scratch/lists.diff")"
holds() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./||' | grep -Eq "$2"; }
holds "$programs_deb" '^usr/bin/zelcall$' || fail "zelcall is not in zelcommand"
! holds "$programs_deb" '^usr/include/|\.a$|/cmake/|\.pc$' || fail "zelcommand holds the library's files"
holds "$dev_deb" '/libzelclient\.a$' || fail "the library is not in libzelcommand-dev"
! holds "$dev_deb" '^usr/bin/|^usr/share/man/|completion' || fail "libzelcommand-dev holds the programs' files"

root=$scratch/root
dpkg -x "$programs_deb" "$root"
dpkg -x "$dev_deb" "$root"
usr=$root/usr
version=$(sed -n 's/.*kVersion = "\(.*\)";/\1/p' "$build/generated/zel/Version.h")
for program in ZELCommand zelcall zel-kernel-sim zel-mqtt; do
  got=$("$usr/bin/$program" --version)
  [[ $got == "$program $version" ]] || fail "$program --version: '$got'"
done
for f in share/man/man1/ZELCommand.1.gz share/man/man1/zelcall.1.gz share/man/man1/zel-kernel-sim.1.gz \
         share/man/man1/zel-mqtt.1.gz \
         share/bash-completion/completions/zelcall share/bash-completion/completions/ZELCommand \
         share/zsh/vendor-completions/_zelcall share/zsh/vendor-completions/_ZELCommand \
         share/fish/vendor_completions.d/zelcall.fish share/fish/vendor_completions.d/ZELCommand.fish \
         include/zelcommand/kernel/UZELKernel.h include/zelcommand/api/UZELVariableManager.h \
         include/zelcommand/zel/Version.h \
         share/doc/libzelcommand-dev/examples/kernel-info/main.cpp \
         share/doc/libzelcommand-dev/examples/kernel-info/CMakeLists.txt; do
  [[ -f $usr/$f ]] || fail "missing from the packages: /usr/$f"
done
if [[ $with_ui == 1 ]]; then
  find "$usr/lib" -name 'libzelcommand-qt.so' | grep -q . || fail "no window plugin"
fi
# The bridge's systemd unit: where this Debian release keeps units (under the prefix in a build
# for another), run by a dynamic user from its configuration file, and enabled by nothing.
unit=$root/lib/systemd/system/zel-mqtt.service
[[ $prefix == /usr ]] || unit=$(find "$root" -name zel-mqtt.service | head -n 1)
[[ -f $unit ]] || fail "no systemd unit zel-mqtt.service"
grep -qx 'DynamicUser=yes' "$unit" || fail "zel-mqtt.service runs as no dynamic user"
grep -q '^ExecStart=/.*/zel-mqtt --config /etc/zelcommand/zel-mqtt.conf$' "$unit" ||
  fail "zel-mqtt.service does not read /etc/zelcommand/zel-mqtt.conf"
! holds "$programs_deb" '\.wants/|^etc/' || fail "zelcommand enables a unit or holds files in /etc"
dpkg-deb --ctrl-tarfile "$programs_deb" | tar -t | grep -Eq 'postinst|prerm' &&
  fail "zelcommand has maintainer scripts (the unit must stay disabled)"

# gzip -9n: no file name and no time stamp in the header (flag byte 3 without FNAME, bytes
# 4-7 zero), so that the same text always packs to the same bytes.
expect_reproducible_gzip() {
  gzip -t "$1" || fail "$1 is not gzip"
  local header
  header=$(head -c 8 "$1" | od -An -tu1 | xargs)
  read -r -a bytes <<<"$header"
  ((bytes[3] & 8)) && fail "$1 carries its file name"
  ((bytes[4] + bytes[5] + bytes[6] + bytes[7] == 0)) || fail "$1 carries a time stamp"
  return 0
}
for page in ZELCommand zelcall zel-kernel-sim zel-mqtt; do
  expect_reproducible_gzip "$usr/share/man/man1/$page.1.gz"
  for section in OPTIONS "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO"; do
    zcat "$usr/share/man/man1/$page.1.gz" | grep -qx "\.SH $section" || fail "$page.1 lacks $section"
  done
done
for package in zelcommand libzelcommand-dev; do
  doc=$usr/share/doc/$package
  expect_reproducible_gzip "$doc/changelog.Debian.gz"
  zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^zelcommand ($(field "$programs_deb" Version)) " ||
    fail "$package: the changelog's last entry is not this version"
  head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$package: copyright is not in the machine-readable format"
  # The license text as LICENSE has it below its copyright line: the indented lines after the
  # last License: field, " ." an empty line.
  awk '/^License:/ { body = ""; next } /^ / { body = body $0 "\n" } END { printf "%s", body }' "$doc/copyright" |
    sed 's/^ \.$//; s/^ //' >"$scratch/$package.license"
  sed '1,/^Copyright/d' "$source/LICENSE" | sed '/./,$!d' | diff -u - "$scratch/$package.license" ||
    fail "$package: the copyright file's license text differs from LICENSE"
done
# The archives keep their symbols, not their debugging sections.
for archive in "$usr"/lib/*.a "$usr"/lib/*/*.a; do
  [[ -f $archive ]] || continue
  ! readelf -S -W "$archive" | grep -q '\.debug_' || fail "$archive is not stripped of its debugging sections"
done

# A program built against the unpacked library exactly as the README says: its CMakeLists.txt
# (the cmake block under "Using the library") and its commands (the sh blocks there), with the
# example's main.cpp. The scratch root stands in for /usr through the search paths alone.
readme_blocks() {  # LANGUAGE DIR: the section's fenced blocks of LANGUAGE, as DIR/1, DIR/2, ...
  mkdir -p "$2"
  awk -v lang="$1" -v dir="$2" '
    /^## / { inside = ($0 == "## Using the library") }
    inside && $0 == "```" lang { n++; block = 1; next }
    block && $0 == "```" { block = 0; next }
    block { print > (dir "/" n) }' "$source/README.md"
}
readme_blocks cmake "$scratch/readme/cmake"
readme_blocks sh "$scratch/readme/sh"
[[ -f $scratch/readme/cmake/1 && ! -e $scratch/readme/cmake/2 ]] ||
  fail "README.md's 'Using the library' should have one cmake block, the CMakeLists.txt"
grep -q 'find_package(ZELCommand' "$scratch/readme/cmake/1" || fail "README.md's CMakeLists.txt does not find ZELCommand"
# One shell block per way: with CMake and with pkg-config.
blocks=("$scratch"/readme/sh/*)
[[ ${#blocks[@]} -eq 2 ]] || fail "README.md's 'Using the library' has ${#blocks[@]} sh blocks, not 2"
export CMAKE_PREFIX_PATH=$usr
PKG_CONFIG_PATH=$(dirname "$(find "$usr/lib" -name zelcommand.pc | head -1)")
export PKG_CONFIG_PATH
source "$source/tests/support/kernel-sim.sh"
start_kernel_sim "$usr/bin/zel-kernel-sim" "$scratch/sim.out"
for commands in "${blocks[@]}"; do
  work=$scratch/readme-$(basename "$commands")
  mkdir -p "$work"
  cp "$scratch/readme/cmake/1" "$work/CMakeLists.txt"
  cp "$usr/share/doc/libzelcommand-dev/examples/kernel-info/main.cpp" "$work/"
  (cd "$work" && bash -euo pipefail "$commands") >"$work/build.log" 2>&1 ||
    fail "the README's commands failed: $(cat "$commands")
$(cat "$work/build.log")"
  program=$(find "$work" -name my-program -type f -perm -u+x | head -1)
  [[ -n $program ]] || fail "the README's commands made no my-program: $(cat "$commands")"
  "$program" 127.0.0.1 "$sim_port" >"$work/run.out" || fail "$program failed"
  grep -qx 'kernel version 0204' "$work/run.out" || fail "$program: $(cat "$work/run.out")"
  [[ $(grep -c '^variable ' "$work/run.out") -eq 6 ]] || fail "$program: $(cat "$work/run.out")"
done

# libzelcommand-dev depends on exactly the packages that hold what its CMake package finds:
# each found package's owner is a dependency (or one of a dependency's own, as libboost-dev's
# versioned Boost), and each dependency owns something found.
cache=$(find "$scratch"/readme-* -name CMakeCache.txt | head -1)
[[ -n $cache ]] || fail "no CMake build among the README's commands"
read -r -a depends <<<"$(field "$dev_deb" Depends | sed 's/([^)]*)//g; s/,/ /g')"
declare -A provides=()
for dependency in "${depends[@]}"; do
  provides[$dependency]=$dependency
  for own in $(dpkg-query -W -f='${Depends}' "$dependency" | sed 's/([^)]*)//g; s/[,|]/ /g'); do
    provides[$own]=$dependency
  done
done
declare -A used=()
while IFS= read -r dir; do
  [[ -d $dir && $dir != "$scratch"* ]] || continue
  config=$(find "$dir" -maxdepth 1 -name '*onfig.cmake' | head -1)
  [[ -n $config ]] || continue
  owner=$(dpkg -S "$config" | cut -d: -f1)
  [[ -n ${provides[$owner]:-} ]] || fail "libzelcommand-dev does not depend on $owner, which holds $config"
  used[${provides[$owner]}]=1
done < <(sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=//p' "$cache")
for dependency in "${depends[@]}"; do
  [[ -n ${used[$dependency]:-} ]] || fail "libzelcommand-dev depends on $dependency, which its CMake package does not find"
done

# Debian's checks. Overridden tags are the packages' own (/usr/share/lintian/overrides), each
# with its reason; every other error or warning fails.
fail_on=error,warning
((strict)) || fail_on=error
lintian --fail-on "$fail_on" --tag-display-limit 0 "$programs_deb" "$dev_deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian found errors or warnings"; }
cat "$scratch/lintian.log"
echo "the packages hold what they should, their programs run, the README's builds work against the"
echo "library, and lintian passes: $(basename "$programs_deb") $(basename "$dev_deb")"
