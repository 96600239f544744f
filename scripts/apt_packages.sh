# Sourced by the set-up scripts. apt_missing PACKAGE...: the ones not installed, one a line.
# apt_install LABEL PACKAGE...: installs those from Debian, saying so under LABEL; none, nothing.

apt_missing() {
  local p
  for p; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

apt_install() {
  local label=$1
  shift
  (($#)) || return 0
  echo "$label: installing $*"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "$@" >/dev/null
}
