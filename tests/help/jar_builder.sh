#!/usr/bin/env bash
# The help jar build's bound and retry, with a stand-in for Scilab that fails on purpose (a hanging
# Scilab cannot be had on demand): a builder that hangs, ignoring TERM, with a child of its own, is
# ended whole at each attempt's bound, and the build fails saying so per attempt; a builder that
# fails once is tried again and gives the jar; one that writes no jar fails. The builder always
# runs without a display and with Java headless.
# Usage: jar_builder.sh BUILD_JAR_SH WORKDIR
set -euo pipefail
build_jar=$1 work=$2
rm -rf "$work" && mkdir -p "$work/help/en_US" "$work/jar"
cd "$work"

# The stand-in: what it does is chosen by $work/mode; it records its environment and the processes
# it starts in $work/pids.
cat >standin <<'SH'
#!/usr/bin/env bash
work=$(dirname "$0")
jar=${@: -1}
echo "display=${DISPLAY-none} headless=${SCI_JAVA_ENABLE_HEADLESS-} tk=${SCI_DISABLE_TK-}" >>"$work/env"
calls=$(($(cat "$work/calls" 2>/dev/null || echo 0) + 1))
echo $calls >"$work/calls"
case $(cat "$work/mode") in
  hang)
    trap '' TERM
    sleep 1000 &
    echo "$$ $!" >>"$work/pids"
    while :; do sleep 1; done ;;
  fail-once)
    [[ $calls -eq 1 ]] && exit 1
    echo jar >"$jar" ;;
  no-jar) ;;
esac
SH
chmod +x standin

# Whether a process runs (a zombie waiting for its parent to reap it runs no more).
running() { [[ -r /proc/$1/stat && $(cut -d' ' -f3 "/proc/$1/stat") != Z ]]; }

failed=0
# mode | exit status | lines the output must hold (| separated)
while IFS='|' read -r mode status expected; do
  rm -f calls pids env jar/scilab_en_US_help.jar
  echo "$mode" >mode
  set +e
  DISPLAY=:99 "$build_jar" "$work/standin" "$work/help/en_US" "$work/jar/scilab_en_US_help.jar" 2 >out 2>&1
  got=$?
  set -e
  IFS=';' read -r -a lines <<<"$expected"
  problems=()
  [[ $got -eq $status ]] || problems+=("exit status $got, not $status")
  for line in "${lines[@]}"; do
    grep -qF -- "$line" out || problems+=("no line holding: $line")
  done
  if grep -qv "display=none headless=1 tk=1" env; then problems+=("the builder ran with: $(sort -u env)"); fi
  # Every process of an ended attempt goes (the bound ends the whole group, with KILL if need be);
  # a killed process takes a moment to go, so this waits for it, up to 30 s.
  for pid in $(cat pids 2>/dev/null); do
    for _ in $(seq 300); do running "$pid" || break; sleep 0.1; done
    if running "$pid"; then
      problems+=("process $pid of an ended attempt still runs")
      kill -9 "$pid"
    fi
  done
  if ((${#problems[@]})); then
    failed=1
    echo "FAIL $mode:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    sed 's/^/  | /' out >&2
  else
    echo "ok   $mode"
  fi
done <<'TABLE'
hang|1|Scilab's help builder (xmltojar) did not finish within its bound of 2 s and was ended (attempt 1 of 2;(attempt 2 of 2;the help jar was not built
fail-once|0|failed with exit status 1 (attempt 1 of 2;the help jar was built in
no-jar|1|ended without writing;(attempt 2 of 2;the help jar was not built
TABLE
exit $failed
