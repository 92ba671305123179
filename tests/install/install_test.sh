#!/usr/bin/env bash
# make install into a temporary folder gives exactly the expected files; the installed korv
# plays the demo headless from there with its own Ogg module; the desktop entry validates;
# every man page renders; the Debian package holds the same files under /usr.
#   tests/install/install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source="$1"
build="$2"
tmp="$(mktemp -d)"
# cmake --install rewrites the build's install manifest, which `make uninstall` reads: keep it.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp "$manifest" "$tmp/manifest.saved"
restore() {
  if [ -f "$tmp/manifest.saved" ]; then cp "$tmp/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$tmp"
}
trap restore EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr/local >/dev/null
(cd "$tmp/root" && find . -type f | LC_ALL=C sort) >"$tmp/files"
diff -u "$source/tests/install/expected-files.txt" "$tmp/files" || fail "installed files differ"

cp -r "$source/demo" "$tmp/demo"
# The demo's date plug-in reads a fixed day.
SOURCE_DATE_EPOCH=1766102400 TZ=UTC LD_DEBUG=files "$tmp/root/usr/local/bin/korv" --headless --input "$source/tests/demo/tour/input.txt" \
  --transcript "$tmp/tour.txt" "$tmp/demo" 2>"$tmp/loads.txt" || fail "the installed korv failed"
diff -q "$source/tests/demo/tour/expect.transcript" "$tmp/tour.txt" >/dev/null ||
  fail "the installed korv played the demo differently"
grep -q "file=$tmp/root/usr/local/lib/korv/plugins/oggdec.so" "$tmp/loads.txt" ||
  fail "the installed korv did not load its own Ogg module"
for plugin in snow curtain korvdate webp; do
  grep -q "file=$tmp/root/usr/local/lib/korv/plugins/$plugin.so" "$tmp/loads.txt" ||
    fail "the installed korv did not load its $plugin plug-in"
done
[ -f "$tmp/root/usr/local/share/pkgconfig/korv-plugin.pc" ] &&
  PKG_CONFIG_PATH="$tmp/root/usr/local/share/pkgconfig" pkg-config --cflags korv-plugin |
  grep -q -- "-I$tmp/root/usr/local/share/pkgconfig/../../include" ||
  fail "korv-plugin.pc does not give the header's folder"

desktop-file-validate "$source/packaging/korv.desktop" || fail "the desktop entry is not valid"
for page in "$source"/packaging/man/*.1; do
  out="$(MANPAGER=cat MANWIDTH=80 man -l "$page" 2>"$tmp/man.err")" || fail "man -l $page"
  [ -s "$tmp/man.err" ] && { cat "$tmp/man.err" >&2; fail "man -l $page warns"; }
  [ -n "$out" ] || fail "man -l $page rendered nothing"
done

(cd "$build" && cpack -G DEB -B "$tmp/package" >/dev/null) || fail "cpack failed"
deb="$(ls "$tmp"/package/korv_*.deb)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | LC_ALL=C sort >"$tmp/deb-files"
sed 's|^\./usr/local/|./usr/|' "$source/tests/install/expected-files.txt" >"$tmp/expected-deb"
diff -u "$tmp/expected-deb" "$tmp/deb-files" || fail "the package's files differ"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-wqy-microhei' || fail "the package lacks its font"
dpkg-deb -f "$deb" Depends | grep -q 'libgtk-3-0' || fail "the package lacks its libraries"
echo "install test: $(wc -l <"$tmp/files") files installed; package $(basename "$deb")"
