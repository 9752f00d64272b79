#!/bin/sh
# Each benchmark binary given as "BINARY[:VALUE_OPTION]" answers --help with its usage and exit 0,
# and an unknown option (or VALUE_OPTION without its value) with the fault, the usage and exit 2,
# at once: none of them may start measuring. A timeout catches a binary that runs instead.
fail=0
check() {  # what expected-status expected-text command...
  what=$1 want=$2 text=$3; shift 3
  out=$(timeout 20 "$@" 2>&1); got=$?
  if [ "$got" -ne "$want" ]; then echo "FAIL $what: exit $got, wanted $want"; echo "$out" | head -5; fail=1; return; fi
  case "$out" in *"$text"*) ;; *) echo "FAIL $what: no '$text' in:"; echo "$out" | head -5; fail=1; return;; esac
  case "$out" in *"usage:"*) ;; *) echo "FAIL $what: no usage in:"; echo "$out" | head -5; fail=1;; esac
}
for entry in "$@"; do
  bin=${entry%%:*}; opt=${entry#*:}; [ "$opt" = "$entry" ] && opt=
  name=$(basename "$bin")
  check "$name --help" 0 "options:" "$bin" --help
  check "$name -h" 0 "options:" "$bin" -h
  check "$name --no-such-option" 2 "unknown option --no-such-option" "$bin" --no-such-option
  check "$name stray" 2 "unknown option stray" "$bin" stray
  if [ -n "$opt" ]; then
    check "$name $opt" 2 "$opt needs a value" "$bin" "$opt"
    check "$name $opt x" 2 "bad value for $opt" "$bin" "$opt" x
  fi
done
[ $fail -eq 0 ] && echo "all usage checks passed"
exit $fail
