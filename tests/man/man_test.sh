#!/usr/bin/env bash
# The manual page: its version is the project's, and each example in it does what the page says.
# Every .EX/.EE block is run with bash in a copy of the sample directory, with the program first in
# PATH and no controlling terminal; its standard output goes to example.out, and the "check:"
# comments after the block must then hold. The commands are read from the page's source through
# the few escapes an example may use, and each must stand as written on the rendered page. A
# "setup:" comment before a block prepares the directory first.
#   tests/man/man_test.sh MAN_PAGE PROGRAM EXAMPLES_DIR VERSION CHANGELOG
set -euo pipefail
page=$1 program=$(realpath "$2") examples=$3 version=$4 changelog=$5
failed=0
fail() { echo "FAIL: $*"; failed=1; }

grep -q "^\.TH KAVORIN 1 \"[^\"]*\" \"kavorin $version\"" "$page" ||
  fail "the footer of $page does not name kavorin $version"
head -1 "$changelog" | grep -q "^kavorin ($version)" ||
  fail "the latest entry of $changelog is not version $version"

# The roff escapes an example may hold, into `command`; any other backslash is a fault of the page.
unescape() {
  local line=$1
  line=${line//\\(aq/\'} line=${line//\\(dq/\"} line=${line//\\-/-} line=${line//\\&/}
  line=${line//\\e/$'\x01'}
  [[ $line == *\\* ]] && fail "an escape the test does not know: $1"
  command=${line//$'\x01'/\\}
}

rendered=""
if command -v man > /dev/null; then
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" 2> warnings.$$ || true)
  [ -s warnings.$$ ] && fail "the page does not render cleanly: $(cat warnings.$$)"
  rm -f warnings.$$
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0 in_block=0 block="" checks=() setup=""
run_block() {
  [ -z "$block" ] && return
  count=$((count + 1))
  [ ${#checks[@]} -gt 0 ] || fail "example $count has no check"
  local dir="$work/example$count"
  cp -r "$examples" "$dir"
  (cd "$dir" && bash -c "$setup")
  export PATH="$(dirname "$program"):$PATH"
  (cd "$dir" && setsid -w bash -e -c "$block" \
     < /dev/null > example.out 2> example.err) ||
    fail "example $count ended with status $?: $block$(cat "$dir/example.err")"
  for check in "${checks[@]}"; do
    (cd "$dir" && bash -c "$check") || fail "example $count: $check does not hold"
  done
  block="" checks=() setup=""
}
while IFS= read -r line; do
  case $line in
    .EX) run_block; in_block=1 ;;
    .EE) in_block=0 ;;
    '.\" check: '*) checks+=("${line#'.\" check: '}") ;;
    '.\" setup: '*) setup=${line#'.\" setup: '} ;;
    .SH* | .PP) run_block ;;
    *)
      [ $in_block = 1 ] || continue
      unescape "$line"
      if [ -n "$rendered" ] && ! grep -qxF "    $command" <<< "$(sed 's/^ *//; s/^/    /' <<< "$rendered")"; then
        fail "not on the rendered page as written: $command"
      fi
      block+="$command"$'\n'
      ;;
  esac
done < "$page"
run_block
[ $count -gt 0 ] || fail "no example found"
echo "$count examples"
exit $failed
