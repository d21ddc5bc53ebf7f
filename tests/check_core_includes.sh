#!/bin/sh
# The core library must build and run without a display: no file of it may
# include a GTK, GDK or VTE header.
root=${1:-.}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|vte|gtkmm|gdkmm|gsk)[/.-]' \
  "$root/src/core" "$root/src/models" "$root/src/preferences" "$root/src/platform" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "core files include display headers:"
  echo "$hits"
  exit 1
fi
echo "core includes: clean"
