#!/bin/sh
# Every folder under src may include itself and the folders below it, never
# one above:
#   base <- platform, models <- core <- ui <- app
# platform and models stand side by side and include neither each other.
# Below ui nothing may include a GTK, GDK or VTE header, so the core builds
# and runs without a display (gdk-pixbuf needs none and is allowed).
root=${1:-.}
status=0

allowed() {
  case $1 in
    base) echo "base" ;;
    platform) echo "base platform" ;;
    models) echo "base models" ;;
    core) echo "base platform models core" ;;
    ui) echo "base platform models core ui" ;;
    app) echo "base platform models core ui app" ;;
  esac
}

for dir in "$root"/src/*/; do
  layer=$(basename "$dir")
  ok=$(allowed "$layer")
  if [ -z "$ok" ]; then
    echo "src/$layer: a folder with no place in the layers"
    status=1
    continue
  fi
  pattern=$(echo "$ok" | sed 's/ /|/g')
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" |
    grep -vE "#[[:space:]]*include[[:space:]]*\"($pattern)/")
  if [ -n "$hits" ]; then
    echo "src/$layer includes a folder above it:"
    echo "$hits"
    status=1
  fi
done

display=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|vte|gtkmm|gdkmm|gsk)[/.-]' \
  "$root/src/base" "$root/src/platform" "$root/src/models" "$root/src/core" 2>/dev/null |
  grep -vE '#[[:space:]]*include[[:space:]]*[<"]gdk-pixbuf/')
if [ -n "$display" ]; then
  echo "core files include display headers:"
  echo "$display"
  status=1
fi

[ $status -eq 0 ] && echo "include layers: clean"
exit $status
