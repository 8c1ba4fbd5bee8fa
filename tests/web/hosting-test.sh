#!/usr/bin/env bash
# hosting-test.sh
#
# The teachers' recipe (docs/teachers.md) as a teacher runs it: builds the
# page with tools/web-site.sh, copies the folder into a site beside the
# site's own pages (under refval/, and at the site's root), and serves it
# with Debian's nginx, apache2 and lighttpd, each on a port of its own on
# 127.0.0.1 with a configuration in a temporary folder and the page's
# snippet of that server as the recipe gives it; and with python's and
# busybox's plain servers. Checks what each sends, and that the page, the
# one-file page included, computes in Chromium from each.
set -uo pipefail
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$tests/../.." && pwd)
source "$tests/../checks.sh"
for program in nginx apache2 lighttpd busybox python3 curl; do
    command -v "$program" >/dev/null || [[ -x /usr/sbin/$program ]] ||
        { echo "hosting-test.sh: skipped: $program is not installed"; exit 77; }
done
[[ -f /usr/lib/lighttpd/mod_deflate.so ]] ||
    { echo "hosting-test.sh: skipped: lighttpd-mod-deflate is not installed"; exit 77; }
export PATH=$PATH:/usr/sbin
work=$(mktemp -d)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
# The servers' workers run as www-data or nobody: they read the sites.
chmod 755 "$work"

echo "== tools/web-site.sh, as the recipe gives it"
if ! (cd "$top" && bash tools/web-site.sh) >"$work/web-site.out" 2>&1; then
    cat "$work/web-site.out" >&2
fi
cat "$work/web-site.out"
folder=$top/build/web-site
check "it says where it put the page: $folder" grep -qF "is in $folder:" "$work/web-site.out"
check "the folder holds the page RefVal.html" test -f "$folder/RefVal.html"
one=$(cd "$folder" && find . -mindepth 2 -type f -name RefVal.html | sed 's|^\./||' | head -n 1)
check "and the one-file page ($one), which it names" \
    bash -c '[[ -n $1 ]] && grep -qF "the one file $2/$1" "$3"' _ "$one" "$folder" "$work/web-site.out"
listed=$(sed -n 's/^  \([^ ]*\) .*/\1/p' "$work/web-site.out" | LC_ALL=C sort | tr '\n' ' ')
present=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
check "it lists every file of the folder, each with what it is" test "$listed" = "$present"

# snippet SERVER: the server's snippet from the teachers' page, for a site
# whose root is $site.
snippet() {
    awk -v lang="$1" '$0 == "```" lang { on = 1; next } on && /^```/ { exit } on { print }' \
        "$top/docs/teachers.md" | sed "s|/var/www/html|$site|g"
}
# strict SNIPPET-TEXT: the same with the policy's commented line taken in.
strict() { sed 's|^\( *\)# \(add_header Content-Security-Policy\)|\1\2|; s|^\( *\)# \(Header set Content-Security-Policy\)|\1\2|'; }
for server in nginx apache lighttpd; do
    check "the teachers' page gives a snippet for $server" test -n "$(site=/var/www/html snippet "$server")"
done

# A school's site: its own home page and another page, and the page's
# folder copied as the recipe says.
site=$work/site
mkdir -p "$site"
echo '<!doctype html><title>School</title><h1>Our school</h1>' >"$site/index.html"
echo '<!doctype html><title>Timetable</title>' >"$site/timetable.html"
cp "$site/index.html" "$work/index.before"
# copying ROOT N: the N-th command block of the page's "Put it on the site",
# run from the clone as the teacher runs it, into the site whose root is
# ROOT (the page's /var/www/html), without sudo.
copying() {
    local commands
    commands=$(awk -v n="$2" '/^## 2\. Put it on the site/ { on = 1 } /^## 3\./ { on = 0 }
                              on && /^```sh$/ { b++; if (b == n) { take = 1; next } }
                              take && /^```$/ { exit } take { print }' "$top/docs/teachers.md" |
        sed -e 's/sudo //g' -e "s|/var/www/html|$1|g")
    [[ -n $commands ]] || return 1
    (cd "$top" && bash -euo pipefail -c "$commands")
}
check "the page's commands copy the folder under refval/" copying "$site" 1
check "copied under refval/, the site's own pages stay as they were" cmp -s "$site/index.html" "$work/index.before"
chmod -R a+rX "$site"

port() {  # port: a port on 127.0.0.1 no server listens on
    local p
    while :; do
        p=$((20000 + RANDOM % 20000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
}
listening() {  # listening PORT: waits up to 10 s for a server on the port
    local i
    for ((i = 0; i < 100; i++)); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
# header URL NAME [gzip]: the value of a header of the answer to GET URL
header() {
    local accept=()
    [[ ${3:-} == gzip ]] && accept=(-H 'Accept-Encoding: gzip')
    curl -s -o /dev/null -D - "${accept[@]}" "$1" | tr -d '\r' |
        awk -v name="$2" 'tolower($0) ~ "^" tolower(name) ":" { sub(/^[^:]*: */, ""); print; exit }'
}
# sends NAME URL: what the server of NAME sends for the page's files, checked
sends() {
    local name=$1 url=$2 file type
    for file in RefVal.html RefVal.js RefVal.wasm; do
        check "$name: Cache-Control no-cache for $file" test "$(header "$url$file" Cache-Control)" = no-cache
    done
    type=$(header "${url}RefVal.wasm" Content-Type)
    check "$name: RefVal.wasm as application/wasm ($type)" test "$type" = application/wasm
    type=$(header "${url}RefVal.js" Content-Type)
    check "$name: RefVal.js as JavaScript ($type)" bash -c '[[ $1 == */javascript* ]]' _ "$type"
    for file in RefVal.js RefVal.wasm; do
        check "$name: $file compressed with gzip" test "$(header "$url$file" Content-Encoding gzip)" = gzip
    done
}

echo "== nginx, the snippet in the site's server block"
mkdir -p "$work/nginx"
nginx_port=$(port)
nginx_strict=$(port)
nginx_root=$(port)
# Debian's nginx.conf as it matters here: its types, gzip on (for HTML).
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log off;
    gzip on;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $site;
$(snippet nginx)
    }
    server {
        listen 127.0.0.1:$nginx_strict;
        root $site;
$(snippet nginx | strict)
    }
    server {
        listen 127.0.0.1:$nginx_root;
        root $work/root;
    }
}
EOF
# The page at another site's root, beside its home page.
mkdir -p "$work/root"
cp "$site/index.html" "$site/timetable.html" "$work/root/"
check "the page's commands copy the folder into a site's root" copying "$work/root" 2
chmod -R a+rX "$work/root"
check "copied into a site's root, the site's home page stays as it was" \
    cmp -s "$work/root/index.html" "$work/index.before"
check "nginx takes the configuration" nginx -t -q -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log"
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" 2>>"$work/nginx/error.log" &
servers+=($!)
check "nginx serves" listening "$nginx_port"
sends nginx "http://127.0.0.1:$nginx_port/refval/"
policy=$(header "http://127.0.0.1:$nginx_strict/refval/RefVal.html" Content-Security-Policy)
check "nginx: with the policy's line, the strict policy ($policy)" \
    bash -c '[[ $1 == "default-src '"'self'"'"* ]]' _ "$policy"
check "nginx: the site's own home page as it was" \
    bash -c 'curl -s "$1" | cmp -s - "$2"' _ "http://127.0.0.1:$nginx_port/" "$work/index.before"
check "nginx: the site's home page beside the page at its root" \
    bash -c 'curl -s "$1" | cmp -s - "$2"' _ "http://127.0.0.1:$nginx_root/" "$work/index.before"

echo "== apache2, the snippet as a configuration of its own"
mkdir -p "$work/apache"
apache_port=$(port)
modules=/usr/lib/apache2/modules
# Debian's apache2 as it matters here: its types (mime.conf) and
# compression (deflate.conf), with the headers module enabled.
cat >"$work/apache/apache2.conf" <<EOF
ServerName 127.0.0.1
Listen 127.0.0.1:$apache_port
PidFile $work/apache/apache2.pid
DefaultRuntimeDir $work/apache
Mutex file:$work/apache default
ErrorLog $work/apache/error.log
User www-data
Group www-data
LoadModule mpm_event_module $modules/mod_mpm_event.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule mime_module $modules/mod_mime.so
LoadModule dir_module $modules/mod_dir.so
LoadModule filter_module $modules/mod_filter.so
LoadModule deflate_module $modules/mod_deflate.so
LoadModule headers_module $modules/mod_headers.so
Include /etc/apache2/mods-available/mime.conf
Include /etc/apache2/mods-available/deflate.conf
DirectoryIndex index.html
DocumentRoot $site
<Directory $site>
    Require all granted
</Directory>
$(snippet apache)
EOF
check "apache2 takes the configuration" bash -c 'apache2 -t -f "$1" >/dev/null 2>&1' _ "$work/apache/apache2.conf"
apache2 -f "$work/apache/apache2.conf" -DFOREGROUND 2>>"$work/apache/error.log" &
servers+=($!)
check "apache2 serves" listening "$apache_port"
sends apache2 "http://127.0.0.1:$apache_port/refval/"

echo "== lighttpd, the snippet in conf-enabled"
mkdir -p "$work/lighttpd"
lighttpd_port=$(port)
snippet lighttpd >"$work/lighttpd/50-refval.conf"
cat >"$work/lighttpd/lighttpd.conf" <<EOF
server.modules = ( "mod_indexfile", "mod_access" )
server.document-root = "$site"
server.bind = "127.0.0.1"
server.port = $lighttpd_port
server.username = "www-data"
server.groupname = "www-data"
index-file.names = ( "index.html" )
include_shell "/usr/share/lighttpd/create-mime.conf.pl"
include "$work/lighttpd/50-refval.conf"
EOF
check "lighttpd takes the configuration" lighttpd -tt -f "$work/lighttpd/lighttpd.conf"
lighttpd -D -f "$work/lighttpd/lighttpd.conf" 2>>"$work/lighttpd/error.log" &
servers+=($!)
check "lighttpd serves" listening "$lighttpd_port"
sends lighttpd "http://127.0.0.1:$lighttpd_port/refval/"

echo "== the plain servers, as they come"
python_port=$(port)
(cd "$site" && exec python3 -m http.server -b 127.0.0.1 "$python_port") >/dev/null 2>&1 &
servers+=($!)
busybox_port=$(port)
busybox httpd -f -p "127.0.0.1:$busybox_port" -h "$site" &
servers+=($!)
check "python's server serves" listening "$python_port"
check "busybox's server serves" listening "$busybox_port"
for plain in "python3 -m http.server|$python_port" "busybox httpd|$busybox_port"; do
    url=http://127.0.0.1:${plain#*|}/refval/
    echo "${plain%|*}: RefVal.wasm as '$(header "${url}RefVal.wasm" Content-Type)'," \
        "RefVal.js compressed: '$(header "${url}RefVal.js" Content-Encoding gzip)'," \
        "Cache-Control: '$(header "${url}RefVal.html" Cache-Control)'"
done

# What a first visit downloads of the page's start (the page, its scripts
# and the program), as each server sends it to a browser that takes gzip.
start_size() {
    local total=0 file bytes
    for file in RefVal.html RefVal.start.js RefVal.js RefVal.wasm; do
        bytes=$(curl -s -H 'Accept-Encoding: gzip' -o /dev/null -w '%{size_download}' "$1$file")
        total=$((total + bytes))
    done
    awk -v b="$total" 'BEGIN { printf "%.1f KB", b / 1000 }'
}
echo "the page's start as sent: nginx $(start_size "http://127.0.0.1:$nginx_port/refval/")," \
    "nginx's defaults $(start_size "http://127.0.0.1:$nginx_root/")," \
    "apache2 $(start_size "http://127.0.0.1:$apache_port/refval/")," \
    "lighttpd $(start_size "http://127.0.0.1:$lighttpd_port/refval/")," \
    "python $(start_size "http://127.0.0.1:$python_port/refval/")," \
    "busybox $(start_size "http://127.0.0.1:$busybox_port/refval/")"

echo "== the page in Chromium, from each"
urls=()
for p in "$nginx_port" "$nginx_strict" "$apache_port" "$lighttpd_port" "$python_port" "$busybox_port"; do
    urls+=("http://127.0.0.1:$p/refval/RefVal.html")
done
urls+=("http://127.0.0.1:$nginx_port/refval/$one" "http://127.0.0.1:$nginx_root/RefVal.html")
check "the page computes from every server, the one-file page and the page at a site's root too" \
    node "$tests/hosted.mjs" "${urls[@]}"

checks_done
