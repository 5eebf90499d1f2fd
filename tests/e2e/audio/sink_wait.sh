# Sourced by the sound servers of one's own; then:
#   sink_wait SINK PID WHAT LOG...  waits up to 10 s for the server to list
#                                   the sink while PID runs; when it does
#                                   not come, says so with the logs, fails
sink_wait() {
  local sink="$1" pid="$2" what="$3" i
  shift 3
  for ((i = 0; i < 100; i++)); do
    pactl list short sinks 2>/dev/null | grep -q "$sink" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the $what server did not come up:" >&2
  cat "$@" >&2 2>/dev/null
  return 1
}
