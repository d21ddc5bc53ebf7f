#!/bin/sh
# The core library must build and run without a display: no file of it may
# include a GTK, GDK or VTE header. gdk-pixbuf is a GLib image library that
# needs no display, so its headers are allowed.
root=${1:-.}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|vte|gtkmm|gdkmm|gsk)[/.-]' \
  "$root/src/core" "$root/src/models" "$root/src/preferences" "$root/src/platform" 2>/dev/null |
  grep -vE '#[[:space:]]*include[[:space:]]*[<"]gdk-pixbuf/')
if [ -n "$hits" ]; then
  echo "core files include display headers:"
  echo "$hits"
  exit 1
fi
echo "core includes: clean"
