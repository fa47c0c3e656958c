#!/usr/bin/env bash
# The game in the user's home folder, where the XDG base directories put a user's programs and data:
# ~/.local/bin and ~/.local/share. `install` puts there what the install rules of a build folder name
# (the same files the Debian package holds) and writes down each file and each folder it made;
# `uninstall` takes out exactly those, and keeps a folder that holds something else (the settings
# store, for one).
#   user-install.sh install BUILD_DIR
#   user-install.sh uninstall
set -euo pipefail
[ -n "${HOME:-}" ] || { echo "skerryrun: HOME is not set" >&2; exit 2; }
prefix="$HOME/.local"
record="$prefix/share/skerryrun/installed-files"

uninstall() {
  if [ ! -f "$record" ]; then
    echo "skerryrun: nothing to remove: no install in $prefix" >&2
    return 0
  fi
  local kind path dirs=() files=0
  while read -r kind path; do
    case "$kind" in
      f) rm -f -- "$path"; files=$((files + 1)) ;;
      d) dirs+=("$path") ;;
    esac
  done < "$record"
  rm -f -- "$record"
  # Deepest first, so that a folder's own folders are gone before it.
  local d
  while IFS= read -r d; do
    [ -n "$d" ] || continue
    rmdir -- "$d" 2>/dev/null || echo "skerryrun: kept $d: it holds files of yours" >&2
  done < <(printf '%s\n' "${dirs[@]+"${dirs[@]}"}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
  echo "skerryrun: removed $files files from $prefix" >&2
}

install() {
  local build="$1"
  [ -f "$build/cmake_install.cmake" ] || { echo "skerryrun: $build is not a build folder" >&2; exit 2; }
  [ -f "$record" ] && uninstall 2>/dev/null
  stage="$(mktemp -d)"  # not local: the exit trap reads it
  trap 'rm -rf "$stage"' EXIT  # also when a step fails
  DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --strip >/dev/null
  local list="$stage/list" rel
  : > "$list"
  [ -d "$prefix" ] || echo "d $prefix" >> "$list"
  while IFS= read -r rel; do
    [ -d "$prefix/$rel" ] || echo "d $prefix/$rel" >> "$list"
  done < <(cd "$stage$prefix" && find . -mindepth 1 -type d | sed 's|^\./||')
  (cd "$stage$prefix" && find . ! -type d | sed "s|^\./|f $prefix/|") >> "$list"
  # The record goes first: a move that stops halfway is still taken out by uninstall. Files move one
  # by one into folders that may hold the user's own files already.
  mkdir -p "$(dirname "$record")"
  mv "$list" "$record"
  while IFS= read -r rel; do
    mkdir -p "$prefix/$rel"
  done < <(cd "$stage$prefix" && find . -mindepth 1 -type d | sed 's|^\./||')
  while IFS= read -r rel; do
    mv -f "$stage$prefix/$rel" "$prefix/$rel"
  done < <(cd "$stage$prefix" && find . ! -type d | sed 's|^\./||')
  echo "skerryrun: installed $(grep -c '^f ' "$record") files in $prefix; uninstall with ./skerryrun install --uninstall" >&2
  case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "skerryrun: $prefix/bin is not on PATH; the desktop launcher works all the same" >&2 ;;
  esac
}

case "${1:-}" in
  install) [ $# -eq 2 ] || { echo "usage: $0 install BUILD_DIR" >&2; exit 2; }; install "$2" ;;
  uninstall) uninstall ;;
  *) echo "usage: $0 install BUILD_DIR | uninstall" >&2; exit 2 ;;
esac
