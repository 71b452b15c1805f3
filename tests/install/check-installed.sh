#!/usr/bin/env bash
# Checks an installed tollywump: the validators accept its desktop entry and metainfo, the icon
# is in the hicolor theme, and the installed program, with no flags but the script, finds its
# resources and shows an ad from the installed local ad server.
#   check-installed.sh install BUILD_DIR   installs with `cmake --install` into a scratch prefix
#   check-installed.sh package BUILD_DIR   builds the Debian package and unpacks it into a scratch root
set -euo pipefail
mode=$1 build=$2
scratch=$(mktemp -d -t tollywump-install.XXXXXX)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  install)
    cmake --install "$build" --prefix "$scratch/root/usr" >/dev/null
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$scratch/cpack" >/dev/null)
    deb=$(ls "$scratch"/cpack/tollywump_*.deb) || fail "cpack made no package"
    [[ $(dpkg-deb --field "$deb" Depends) == *libwebkit2gtk* ]] || fail "the package does not depend on the libraries it links"
    dpkg-deb -x "$deb" "$scratch/root"
    ;;
  *) fail "unknown mode $mode" ;;
esac
prefix=$scratch/root/usr
app_id=org.tollywump.Tollywump

for file in bin/tollywump bin/tapvert-devserver share/tollywump/Tollywump.jpg "share/tollywump/Weird Tollywump.png" \
    share/tollywump/Burp.wav share/tollywump/devserver/ads share/applications/$app_id.desktop \
    share/metainfo/$app_id.metainfo.xml share/icons/hicolor/256x256/apps/$app_id.png; do
  [[ -e $prefix/$file ]] || fail "$file is not installed"
done
[[ $(ls "$prefix"/share/tollywump/*.wav | wc -l) -eq 10 ]] || fail "not all ten sounds are installed"
identify -format '%w %h' "$prefix/share/icons/hicolor/256x256/apps/$app_id.png" | grep -qx '256 256' \
  || fail "the icon is not 256 x 256"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >/dev/null || fail "appstreamcli validate"

# The installed ad server finds its installed content; the installed program its resources.
"$prefix/bin/tapvert-devserver" --port 0 --print-port --log "$scratch/requests.jsonl" >"$scratch/server.out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(head -n 1 "$scratch/server.out" | grep -x '[0-9]*' || true)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || fail "the installed ad server did not start: $(cat "$scratch/server.out")"

mkdir "$scratch/run"
printf 'wait 2\nscreenshot shot.png\nquit\n' >"$scratch/run/demo.script"
(cd "$scratch/run" && SDL_AUDIODRIVER=dummy "$prefix/bin/tollywump" --headless --script demo.script \
    --ad-server "http://127.0.0.1:$port") 2>"$scratch/run/log" || fail "the installed program failed: $(cat "$scratch/run/log")"
[[ -s $scratch/run/shot.png ]] || fail "no screenshot"
identify -format '%w %h' "$scratch/run/shot.png" | grep -qx '320 480' || fail "the screenshot is not the 320 x 480 screen"
grep -q '"/ad_source.php"' "$scratch/requests.jsonl" || fail "the installed program asked the ad server for no ad"
grep -q '"/static/iphone/img/' "$scratch/requests.jsonl" || fail "the installed ad server served no ad picture"
echo "ok: $mode"
