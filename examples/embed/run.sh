#!/usr/bin/env bash
# Runs the embed example against a local backend of its own: starts `fpsclient backend` on a free
# loopback port, registers a player with a wallet as the phone would (the one-time code read off
# the backend's console), runs the example against it and stops the backend.
# Usage: examples/embed/run.sh FPSCLIENT EMBED_EXAMPLE
set -euo pipefail
fpsclient=$1 example=$2
work=$(mktemp -d)
backend=
stop() {
  [[ -n "$backend" ]] && kill "$backend" 2>/dev/null && wait "$backend" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

key=embed-key phone=9000000001 password=pw-1234
printf '{"apiKey": "%s", "loginServer": {"secretKey": "embed-secret"}}\n' "$key" >"$work/backend.json"
"$fpsclient" backend --port 0 --create --db "$work/backend.db" --config "$work/backend.json" \
  >"$work/backend.log" 2>&1 &
backend=$!
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^REST API: *//p' "$work/backend.log")
  [[ -n "$url" ]] && break
  kill -0 "$backend" 2>/dev/null || { cat "$work/backend.log" >&2; exit 1; }
  sleep 0.1
done
[[ -n "$url" ]] || { echo "the backend did not start" >&2; cat "$work/backend.log" >&2; exit 1; }

post() {
  curl -sf -H 'Content-Type: application/json' -d "$2" "$url$1" >/dev/null
}
post requestOTP "{\"phoneNumber\": \"$phone\", \"purpose\": \"register\", \"apiKey\": \"$key\"}"
code=$(sed -n "s/.*one-time code for $phone: //p" "$work/backend.log" | tail -1)
post verifyOTP "{\"phoneNumber\": \"$phone\", \"purpose\": \"register\", \"apiKey\": \"$key\",
  \"OTP\": \"$code\", \"data\": {\"fullName\": \"Asha Rao\", \"email\": \"asha@example.com\",
  \"password\": \"$password\"}}"
"$fpsclient" backend credit "$phone" 75 --db "$work/backend.db" >/dev/null

"$example" "$url" "$key" "$phone" "$password"
