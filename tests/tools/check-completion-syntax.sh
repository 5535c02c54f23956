#!/bin/sh
# Reads zelcall's completion script for one shell with that shell's -n (parse, run nothing):
# the template in tools/completion/ as it stands, and the script zelcall writes from it. A
# hole in the wrong place, or a generated part that breaks the quoting, fails here.
# Exit 77 (skipped) when the shell is not installed.
set -u
shell=${1:?bash, zsh or fish} templates=${2:?template folder} zelcall=${3:?zelcall}
if ! command -v "$shell" >/dev/null 2>&1; then
  echo "skipped: $shell is not installed"
  exit 77
fi
script=$(mktemp) || exit 1
trap 'rm -f "$script"' EXIT
"$zelcall" --completion "$shell" >"$script" || { echo "zelcall --completion $shell failed" >&2; exit 1; }
status=0
for file in "$templates/zelcall.$shell.in" "$script"; do
  if ! "$shell" -n "$file"; then
    echo "$shell -n rejects $file" >&2
    status=1
  fi
done
exit $status
