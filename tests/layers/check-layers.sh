#!/bin/sh
# The direction of the layers, checked on the sources of every folder and its sub-folders (the
# include roots make a wrong-way include fail to compile as well).
#
# The library: client/ (the SOAP runtime) includes nothing of the kernel's services or above,
# api/ nothing of the facade or above; the kernel's side of the codec (server/) sees only client/,
# and the library sees nothing of it. cli/, the command-line code front/ and tools/ share, stands
# below both and includes none of the project's folders; access/, the access by name that they
# share, stands on the library and below both (it reads numbers by cli/'s integer rule).
# Inside client/, each area includes only the areas below it (client_areas). Above the runtime,
# only installed headers (PublicHeaders.txt) and the programs' helpers (program_helpers) are used.
# Also catches a way around the include roots: a relative path that climbs out of a folder.
set -u -f  # no file name expansion: the patterns below are regular expressions
root=${1:?source directory}
status=0

sources() { find "$root/$1" -name '*.h' -o -name '*.cpp'; }
complain() {
  echo "$1" >&2
  [ -z "$2" ] || echo "$2" >&2
  status=1
}

check() {
  folder=$1 forbidden=$2
  hits=$(sources "$folder" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(($forbidden)/|\.\./)" 2>/dev/null)
  [ -z "$hits" ] || complain "$folder/ includes against the direction of the layers:" "$hits"
}
check client 'api|kernel|access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check api 'kernel|access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check kernel 'access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check server 'api|kernel|access|cli|tools|front|ui|tests|bench|fuzz|examples'
# The programs' shared command-line code, under front/ and tools/: the standard library only.
check cli 'client|api|kernel|access|server|tools|front|ui|tests|bench|fuzz|examples'
# Access by name, shared by front/ and tools/: the library below it, nothing of the programs.
check access 'server|tools|front|ui|tests|bench|fuzz|examples'
# Each program in tools/ has its folder; none includes another's (common/ is for what they share).
folders() { find "$root/$1" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort; }
for program in $(folders tools); do
  [ "$program" = common ] && continue
  others=$(folders tools | grep -vxE "$program|common" | sed 's|^|tools/|' | paste -sd'|' -)
  [ -n "$others" ] && check "tools/$program" "$others"
done

# client/'s areas, bottom first, each with the areas it may include. The proxy at the top of
# client/ (files directly in it) may include them all.
client_areas='
base:
sys:base
auth:base sys
http:base sys auth
xml:base
types:base sys
json:base sys types
soap:base sys xml types
'
for area in $(folders client); do
  line=$(echo "$client_areas" | grep "^$area:")
  if [ -z "$line" ]; then
    complain "client/$area/ is not among the areas of check-layers.sh: give it its place in the order" ""
    continue
  fi
  allowed=$(echo "${line#*:}" | tr ' ' '\n' | grep . | paste -sd'|' -)
  pattern="client/[A-Za-z0-9_]+\.h"
  others=$(folders client | grep -vxE "$area${allowed:+|$allowed}" | paste -sd'|' -)
  [ -n "$others" ] && pattern="$pattern|client/($others)/"
  hits=$(sources "client/$area" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)" 2>/dev/null)
  [ -z "$hits" ] || complain "client/$area/ includes an area above it (it may include: ${line#*:}):" "$hits"
done

# A class named ahead of its definition ("class TZELRio;") points at the folder that defines it
# as much as an include does, though no include root stops it.
check_names() {
  folder=$1 above=$2
  for name in $(sources "$folder" | xargs sed -nE 's/^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*;.*/\2/p' | sort -u); do
    for up in $above; do
      hits=$(find "$root/$up" -name '*.h' | xargs grep -lE "^[[:space:]]*(class|struct)[[:space:]]+$name([[:space:]]+final)?[[:space:]]*[:{]" 2>/dev/null)
      [ -z "$hits" ] || complain "$folder/ names $name, a class of $up/, against the direction of the layers" "$hits"
    done
  done
}
check_names client 'api kernel server'
check_names api 'kernel'

# Above the runtime, the library and the programs use only the runtime's installed headers: the
# codec, the transport and their helpers are the runtime's own. The programs may also use the
# runtime's portable helpers: letter case and Base64 (base/), the system's text, time and program
# name (sys/), the texts of simple values and of XML (types/ValueText.h, xml/XmlText.h), and the
# request writer, with which zelcall checks arguments before it sends anything.
public=$(grep -E '^client/' "$root/PublicHeaders.txt")
if [ -z "$public" ]; then
  complain "no client/ headers in PublicHeaders.txt: update this check" ""
fi
program_helpers='client/base/.* client/sys/.* client/types/ValueText.h client/xml/XmlText.h client/soap/SoapWriter.h'
check_public() {
  folder=$1 extra=$2
  allowed=$(mktemp)
  for ok in $public $extra; do echo "$ok"; done | sed 's/\./\\./g; s/\\\.\*/.*/g' >"$allowed"
  hits=$(sources "$folder" | xargs grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"client/[^"]*"' 2>/dev/null |
    sed -E 's/^([^:]*:[0-9]+):.*"(client\/[^"]*)"/\1 \2/' |
    awk 'NR == FNR { allowed[++n] = $0; next }
         { for (i = 1; i <= n; ++i) if ($2 ~ ("^" allowed[i] "$")) next; print }' "$allowed" -)
  rm -f "$allowed"
  [ -z "$hits" ] || complain "$folder/ includes headers internal to the runtime:" "$hits"
}
check_public api ''
check_public kernel ''
check_public access 'client/base/.*'
check_public tools "$program_helpers"
check_public front "$program_helpers"
check_public ui "$program_helpers"
exit $status
