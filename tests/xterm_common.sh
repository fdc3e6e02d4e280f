# Sourced by the xterm tests, with kivo's path and the logs' folder as $1 and $2 and
# the test's name in $name: checks the tools, starts Xvfb on a free display and stops
# it, and the xterm in $xterm_pid, on exit.
set -uo pipefail
kivo=$(realpath "$1")
folder=${2:-$(mktemp -d)}
mkdir -p "$folder"

for tool in Xvfb xterm xdotool script; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is missing"; exit 1; }
done

# Xvfb picks a free display and says which.
exec {displays}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 10 number <&"$displays" || { echo "$name: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
xterm_pid=
trap 'kill $xterm_pid "$xvfb" 2>/dev/null' EXIT

# What kivo wrote to the log so far, without script(1)'s own lines.
written() { sed -e '/^Script started on /d' -e '/^Script done on /d' "$1" 2>/dev/null; }

# Waits up to 10 s for the log to hold the text.
wait_for() {
  local log=$1 text=$2
  for _ in $(seq 1000); do
    grep -aqF -- "$text" "$log" 2>/dev/null && return 0
    sleep 0.01
  done
  echo "$name: $(basename "$log") never showed \"$text\""
  return 1
}

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
