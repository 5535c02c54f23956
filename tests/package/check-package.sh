#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root (dpkg -x) and
# runs what it holds from there: --version of the three programs, and the example program built
# against the unpacked library, talking to the unpacked simulator.
set -euo pipefail
build=$1 source=$2 scratch=$3 with_ui=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/out/zelcommand_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "no package in $scratch/out" >&2; exit 1; }
deb=${debs[0]}

# Declared dependencies: the C++ runtime at least, and Qt's widgets for the window plugin.
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libstdc++6' <<<"$depends" || { echo "Depends lacks libstdc++6: $depends" >&2; exit 1; }
if [[ $with_ui == 1 ]]; then
  grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks libqt6widgets6: $depends" >&2; exit 1; }
fi

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
version=$(sed -n 's/.*kVersion = "\(.*\)";/\1/p' "$build/generated/zel/Version.h")
for program in ZELCommand zelcall zel-kernel-sim; do
  got=$("$usr/bin/$program" --version)
  [[ $got == "$program $version" ]] || { echo "$program --version: '$got'" >&2; exit 1; }
done
for f in share/man/man1/ZELCommand.1 share/man/man1/zelcall.1 share/man/man1/zel-kernel-sim.1 \
         share/bash-completion/completions/zelcall share/bash-completion/completions/ZELCommand \
         share/zsh/vendor-completions/_zelcall share/zsh/vendor-completions/_ZELCommand \
         share/fish/vendor_completions.d/zelcall.fish share/fish/vendor_completions.d/ZELCommand.fish \
         include/zelcommand/kernel/UZELKernel.h include/zelcommand/api/UZELVariableManager.h \
         include/zelcommand/zel/Version.h; do
  [[ -f $usr/$f ]] || { echo "missing from the package: /usr/$f" >&2; exit 1; }
done
for page in ZELCommand zelcall zel-kernel-sim; do
  for section in OPTIONS "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO"; do
    grep -qx "\.SH $section" "$usr/share/man/man1/$page.1" || { echo "$page.1 lacks $section" >&2; exit 1; }
  done
done
find "$usr/lib" -name ZELCommandConfig.cmake | grep -q . || { echo "no CMake package" >&2; exit 1; }
find "$usr/lib" -name 'libzelclient.a' | grep -q . || { echo "no client library" >&2; exit 1; }
if [[ $with_ui == 1 ]]; then
  find "$usr/lib" -name 'libzelcommand-qt.so' | grep -q . || { echo "no window plugin" >&2; exit 1; }
fi

# The example, built against the unpacked library, asks the unpacked simulator.
cmake -S "$source/examples/kernel-info" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$usr" >/dev/null
cmake --build "$scratch/example" >/dev/null
source "$source/tests/support/kernel-sim.sh"
start_kernel_sim "$usr/bin/zel-kernel-sim" "$scratch/sim.out"
"$scratch/example/kernel-info" 127.0.0.1 "$sim_port" >"$scratch/example.out"
grep -qx 'kernel version 0204' "$scratch/example.out" || { cat "$scratch/example.out" >&2; exit 1; }
[[ $(grep -c '^variable ' "$scratch/example.out") -eq 6 ]] || { cat "$scratch/example.out" >&2; exit 1; }
echo "the package unpacks, its programs run and the example builds against its library: $(basename "$deb")"
