#!/usr/bin/env bash
# Builds a self-updating bundle of the program and its signed update package.
#
#   scripts/make_bundle.sh --secret-key PATH [--out DIR] [--url-base URL] [--no-build] [--jobs N]
#
# The minisign secret key is read from PATH and never copied anywhere; keep it outside the
# repository. The update feed and its key are the publisher's settings: before the first release,
# put the feed addresses at plugins.updater.endpoints and the matching public key (base64 of the
# .pub file) at plugins.updater.pubkey in config/app_config.json. The shipped configuration names
# neither, and such a copy never updates itself; this script refuses to bundle it, and checks that
# the package verifies with the configured key.
#
# DIR (default dist-bundle/) receives:
#   harnic-tiru-<version>-linux-x86_64.zip          the update package: the version folder's files
#   harnic-tiru-<version>-linux-x86_64.zip.minisig  its signature
#   latest.json                                     the feed entry to publish at both endpoints
#   harnic-tiru-<version>-bundle.tar.gz             a bundle folder for a first install
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

secret_key='' out="$top/dist-bundle" url_base='https://updates.quob.example/harnic-tiru/download' build=1 jobs=2
while (($#)); do
  case $1 in
    --secret-key) secret_key=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --url-base) url_base=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "make_bundle: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ -n $secret_key && -f $secret_key ]] || { echo "make_bundle: --secret-key must name a minisign secret key file" >&2; exit 2; }
case $(realpath "$secret_key") in
  "$top"/*) echo "make_bundle: the secret key must not lie inside the repository" >&2; exit 2 ;;
esac

pubkey=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["plugins"]["updater"]["pubkey"] or "")' "$top/config/app_config.json")
[[ -n $pubkey ]] || { echo "make_bundle: config/app_config.json names no update feed and key (plugins.updater): set both first" >&2; exit 2; }

build_dir=${TIRU_BUILD_DIR:-$top/build}
if ((build)); then
  source "$top/scripts/node_path.sh"
  (cd "$top/web" && npm run --silent build)
  cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j"$jobs" --target harnic-tiru tiru-pac-eval $(grep -q "^TIRU_STEP2GLB:BOOL=ON" "$build_dir/CMakeCache.txt" && echo step2glb)
fi

version=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' "$top/config/app_config.json")
name="harnic-tiru-$version-linux-x86_64"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The version folder: the three programs (the STEP converter when it was built) and bundle.json.
folder="$work/bundle/versions/$version"
mkdir -p "$folder"
install -m 0755 "$build_dir/harnic-tiru" "$build_dir/tiru-pac-eval" "$folder/"
[[ -x $build_dir/step2glb ]] && install -m 0755 "$build_dir/step2glb" "$folder/"
printf '{"version": "%s"}\n' "$version" >"$folder/bundle.json"
ln -s "versions/$version" "$work/bundle/current"

mkdir -p "$out"
rm -f "$out/$name.zip" "$out/$name.zip.minisig"
(cd "$folder" && zip -q -X -r "$out/$name.zip" .)
minisign -S -s "$secret_key" -m "$out/$name.zip" -x "$out/$name.zip.minisig" -t "harnic-tiru $version"
base64 -d <<<"$pubkey" >"$work/configured.pub"
minisign -V -q -p "$work/configured.pub" -m "$out/$name.zip" -x "$out/$name.zip.minisig" ||
  { echo "make_bundle: the secret key does not match plugins.updater.pubkey" >&2; exit 1; }
tar -C "$work" -czf "$out/harnic-tiru-$version-bundle.tar.gz" --transform "s,^bundle,harnic-tiru," bundle

python3 - "$version" "$url_base/$name.zip" "$out/$name.zip.minisig" >"$out/latest.json" <<'PY'
import base64, datetime, json, sys
version, url, signature_path = sys.argv[1:]
signature = base64.b64encode(open(signature_path, 'rb').read()).decode()
print(json.dumps({
    'version': version,
    'pub_date': datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ'),
    'platforms': {'linux-x86_64-bundle': {'url': url, 'signature': signature}},
}, indent=2))
PY
echo "make_bundle: $out/$name.zip, latest.json and the bundle for $version"
