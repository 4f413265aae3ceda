# Starts the reference backend in the background on a free loopback port with a fresh database in
# a temporary folder, and stops it when the calling script exits. Source it, then:
#   start_backend            # sets BACKEND_ENDPOINT (http://127.0.0.1:PORT/graphql)
# Extra arguments go to the server (see server/README.md).

backend_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

start_backend() {
  if ! command -v node >/dev/null 2>&1; then
    echo "backend: Node.js is missing; run scripts/install-deps" >&2
    return 1
  fi
  if [[ ! -d "$backend_root/server/node_modules" ]]; then
    echo "backend: server packages are missing; run scripts/install-deps" >&2
    return 1
  fi
  BACKEND_DIR=$(mktemp -d "${TMPDIR:-/tmp}/habitaro-backend.XXXXXX")
  mkfifo "$BACKEND_DIR/stdout"
  node "$backend_root/server/main.js" --port 0 --fresh --db "$BACKEND_DIR/habitaro.sqlite" \
    --data "$BACKEND_DIR/data" "$@" >"$BACKEND_DIR/stdout" 2>"$BACKEND_DIR/server.log" &
  BACKEND_PID=$!
  trap stop_backend EXIT
  # Kept open on our side so the server can go on writing to its standard output.
  exec {backend_out}<"$BACKEND_DIR/stdout"
  local line
  BACKEND_ENDPOINT=""
  while IFS= read -r -t 60 line <&"$backend_out"; do
    if [[ $line == "endpoint: "* ]]; then
      BACKEND_ENDPOINT=${line#endpoint: }
      break
    fi
  done
  if [[ -z $BACKEND_ENDPOINT ]]; then
    echo "backend: the reference backend did not start:" >&2
    cat "$BACKEND_DIR/server.log" >&2
    return 1
  fi
}

stop_backend() {
  if [[ -n ${BACKEND_PID:-} ]]; then
    kill "$BACKEND_PID" 2>/dev/null || true
    wait "$BACKEND_PID" 2>/dev/null || true
    BACKEND_PID=""
  fi
  if [[ -n ${BACKEND_DIR:-} ]]; then
    rm -rf "$BACKEND_DIR"
    BACKEND_DIR=""
  fi
}
