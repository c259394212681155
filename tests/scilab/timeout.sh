#!/usr/bin/env bash
# The gateway's real 60 s time-out on Linux. Scilab runs in a tmux terminal, since the prompt
# asks on the controlling terminal; this script reads the prompt from the pane and answers it:
# Retry for the first silent call (the reply then comes and is accepted), Cancel for the second.
# Usage: timeout.sh QMHOST WORKDIR
set -euo pipefail
qmhost=$1 workdir=$2
here="$(cd "$(dirname "$0")" && pwd)"
session="qm-timeout-$$"
rm -rf "$workdir"
mkdir -p "$workdir"
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT

# qmhost runs in the pane's foreground, and Scilab with it, so the prompt can be answered there.
cat > "$workdir/pane.sh" <<PANE
QM_RECORD='$workdir/record.jsonl' QM_SCILAB_TESTS='$here' '$qmhost' run '$here/slow.json' '$here/timeout.sce' \\
  --workdir '$workdir' --record '$workdir/record.jsonl' --quiet > '$workdir/out.txt' 2>&1
echo \$? > '$workdir/status'
sleep 600
PANE
tmux new-session -d -s "$session" -x 200 -y 50 "sh '$workdir/pane.sh'"

prompts() { tmux capture-pane -p -t "$session" -S - | grep -c '\[R\]etry or \[C\]ancel?' || true; }

# Waits (up to 300 s: the gateway's 60 s, after Scilab's start on a busy machine) for the n-th
# prompt, checks its wording, and answers it.
answer() {
  local n=$1 key=$2
  for _ in $(seq 1 600); do
    if [ "$(prompts)" -ge "$n" ]; then
      tmux capture-pane -p -t "$session" -S - | grep -q 'Quillmere: Cape-Open interface is not responding.' ||
        { echo "prompt without its caption and text:"; tmux capture-pane -p -t "$session" -S -; exit 1; }
      tmux send-keys -t "$session" "$key" Enter
      return
    fi
    [ -e "$workdir/status" ] && { echo "Scilab ended before prompt $n:"; cat "$workdir/out.txt"; exit 1; }
    sleep 0.5
  done
  echo "no prompt $n within 300 s:"; tmux capture-pane -p -t "$session" -S -; exit 1
}

answer 1 r
answer 2 c
for _ in $(seq 1 600); do
  [ -e "$workdir/status" ] && break
  sleep 0.5
done
[ -e "$workdir/status" ] || { echo "Scilab did not end after the answers"; exit 1; }
status=$(cat "$workdir/status")
[ "$status" = 0 ] || { echo "qmhost ended with $status:"; cat "$workdir/out.txt"; tmux capture-pane -p -t "$session" -S -; exit 1; }
