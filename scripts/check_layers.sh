#!/usr/bin/env bash
# Fails on any #include that goes against the layer table (scripts/layers.txt).
# Usage: scripts/check_layers.sh [ROOT]   (default: this repository)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
table="$root/scripts/layers.txt"

declare -A rank also
folders=()
n=0 last=
while read -r layer folder rest; do
  [[ -z "$layer" || "$layer" == \#* ]] && continue
  folders+=("$folder")
  also[$folder]="$rest"
  if [[ "$layer" == - ]]; then
    rank[$folder]=-1
  else
    [[ "$layer" != "$last" ]] && { n=$((n + 1)); last=$layer; }
    rank[$folder]=$n
  fi
done <"$table"

# The table folder that holds a file, or nothing, in $to.
folder_of() {
  local dir=$1 f
  to=
  for f in "${folders[@]}"; do
    if [[ "$dir" == "$f" || "$dir" == "$f"/* ]]; then to=$f; return 0; fi
  done
}

# Where an include resolves, in $target (empty when not in the tree): beside the file, then under
# src/, the root and apps/; the library's own headers are named from their install folder,
# fpsclient/. Without a subshell or a program per include, which made the check take half a
# minute.
resolve() {
  local from=$1 inc=$2 base dir=${1%/*}
  target=
  [[ "$inc" == fpsclient/* && ! -f "$root/$dir/$inc" ]] && inc=${inc#fpsclient/}
  for base in "$dir" src . apps; do
    if [[ -f "$root/$base/$inc" ]]; then
      target=$base/$inc
      target=${target#./}
      [[ "$target" == *../* ]] && target=$(realpath --relative-to="$root" "$root/$target")
      return 0
    fi
  done
}

status=0
for folder in "${folders[@]}"; do
  [[ -d "$root/$folder" ]] || continue
  while IFS= read -r file; do
    rel=${file#"$root"/}
    while IFS=: read -r line inc; do
      resolve "$rel" "$inc"
      [[ -z "$target" ]] && continue
      folder_of "${target%/*}"
      [[ "$to" == "$folder" ]] && continue
      ok=0
      if [[ -z "$to" ]]; then
        ok=0
      elif [[ " ${also[$folder]} " == *" $to "* ]]; then
        ok=1
      elif ((rank[$to] != -1 && rank[$to] < rank[$folder])); then
        ok=1
      fi
      if ((!ok)); then
        echo "$rel:$line: includes \"$inc\" ($(if [[ -n "$to" ]]; then echo "$to"; else echo "outside the layers"; fi)), which $folder may not use" >&2
        status=1
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" |
      sed -n 's/^\([0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^">]*\)[">].*/\1:\2/p' || true)
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done
if ((status == 0)); then echo "layers: every include follows scripts/layers.txt"; fi
exit $status
