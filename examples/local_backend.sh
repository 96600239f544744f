# Sourced by the examples' run.sh: starts `fpsclient backend` (the installed program) on a free
# loopback port with a database and keys of its own, and stops it when the script ends.
#   start_backend FPSCLIENT   sets work (a folder of the run's), url (the REST API), login (the
#                             login server), key and secret (its API key and login secret key)
# After it: backend_cmd ARGS... runs `fpsclient backend ARGS --db` on its database;
# register_player and client_settings below.
work=$(mktemp -d)
# The examples keep their data folders in the system's temporary folder: this run's own, so that
# runs side by side never share one, and it goes with the run.
export TMPDIR=$work TEST_TMPDIR=$work
backend_pid=
stop_backend() {
  if [[ -n "$backend_pid" ]]; then
    kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop_backend EXIT

start_backend() {
  fpsclient=$1
  key=example-key secret=example-secret
  printf '{"apiKey": "%s", "loginServer": {"secretKey": "%s"}}\n' "$key" "$secret" \
    >"$work/backend.json"
  "$fpsclient" backend --port 0 --create --db "$work/backend.db" --config "$work/backend.json" \
    >"$work/backend.log" 2>&1 &
  backend_pid=$!
  url= login=
  for _ in $(seq 100); do
    url=$(sed -n 's/^REST API: *//p' "$work/backend.log")
    login=$(sed -n 's/^login server: *//p' "$work/backend.log")
    [[ -n "$url" && -n "$login" ]] && return 0
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the backend did not start" >&2
  cat "$work/backend.log" >&2
  exit 1
}

backend_cmd() {
  "$fpsclient" backend "$@" --db "$work/backend.db" >/dev/null
}

# Registers a REST account as the phone does (the one-time code read off the backend's console)
# and credits its wallet: register_player PHONE PASSWORD FULL_NAME RUPEES.
register_player() {
  local phone=$1 password=$2 name=$3 rupees=$4 code
  post() {
    curl -sf -H 'Content-Type: application/json' -d "$2" "$url$1" >/dev/null
  }
  post requestOTP "{\"phoneNumber\": \"$phone\", \"purpose\": \"register\", \"apiKey\": \"$key\"}"
  code=$(sed -n "s/.*one-time code for $phone: //p" "$work/backend.log" | tail -1)
  post verifyOTP "{\"phoneNumber\": \"$phone\", \"purpose\": \"register\", \"apiKey\": \"$key\",
    \"OTP\": \"$code\", \"data\": {\"fullName\": \"$name\", \"email\": \"$phone@example.com\",
    \"password\": \"$password\"}}"
  backend_cmd credit "$phone" "$rupees"
}

# The client's deployment settings pointed at the backend, as a file: its path.
client_settings() {
  printf '{"apiBaseURL": "%s", "apiKey": "%s", "loginServer": {"hostPath": "%s", "secretKey": "%s"}, "encryptionSalt": "ZXhhbXBsZS1zYWx0LQ=="}\n' \
    "$url" "$key" "$login" "$secret" >"$work/client.json"
  echo "$work/client.json"
}
