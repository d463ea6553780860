#!/usr/bin/env bash
# The workshop's package: made by CPack from the build, its control fields and contents read
# back with dpkg-deb, unpacked into a folder of its own where the programs must find every
# library, and its post-install run twice against that folder with the real database server:
# the shop's folders, settings and user, an empty database, and nothing changed the second
# time. The test's database user and database are dropped at the end.
# The machine's master password is only read: the post-install runs with TARNWELL_KEEP_MASTER=1
# and a copy of the password file, so it stops rather than change it or touch the server.
#   package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d /tmp/tarnwell-pkg-XXXXXX)
# The database server (user firebird) must reach the data folder below.
chmod 0755 "$work"
fail() { echo "package: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

# shellcheck source=../../scripts/account
. "$source/scripts/account"
need_master_password
svc() { fbsvcmgr 127.0.0.1/3050:service_mgr user "$DBA_USER" password "$DBA_PASSWORD" "$@"; }
svc info_server_version >/dev/null || fail "the master password in $SYSDBA_FILE does not open the server"

dbuser=""
dbpath=""
cleanup() {
  local rc=$?
  local user db
  for user in "$dbuser" "$(cat "$work/ns/dbuser" 2>/dev/null)"; do
    [ -z "$user" ] || svc action_delete_user sec_username "$user" >/dev/null 2>&1 || true
  done
  for db in "$dbpath" "$work/ns/data/server/DATA/DATA.FDB"; do
    [ -n "$db" ] && [ -e "$db" ] || continue
    printf "CONNECT '127.0.0.1:%s' USER '%s' PASSWORD '%s';\nDROP DATABASE;\n" "$db" "$DBA_USER" "$DBA_PASSWORD" |
      isql-fb -q >/dev/null 2>&1 || true
  done
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT

# ---- The package ---------------------------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/out/wrenfield_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single wrenfield_<version>_amd64.deb in $(ls "$work/out")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is $(field Package)" [ "$(field Package)" = wrenfield ]
check "Architecture is $(field Architecture)" [ "$(field Architecture)" = amd64 ]
depends=$(field Depends)
for p in firebird3.0-server firebird3.0-utils libfbclient2 libqt6core6 libqt6gui6 libqt6widgets6 \
         libqt6network6 libqt6xml6 libqt6printsupport6 qt6-qpa-plugins qt6-translations-l10n \
         fonts-wqy-microhei; do
  [[ ", $depends," =~ ,\ ${p}[\ ,] ]] || fail "Depends lacks $p: $depends"
done

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/contents"
has() { grep -qxF "$1" "$work/contents" || fail "the package lacks $1"; }
for f in Wrenfield Haskett libMoravek.so libTesselon.so help/index.html help/style.css; do
  has "./opt/tarnwell/bin/$f"
done
# What the programs look for beside themselves, kept where the post-install makes it.
has "./opt/tarnwell/bin/server.xml -> /etc/tarnwell/server.xml"
has "./opt/tarnwell/bin/configure.xml -> /var/lib/tarnwell/workstation/configure.xml"
has "./opt/tarnwell/bin/DATA -> /var/lib/tarnwell/server/DATA"
has "./opt/tarnwell/bin/Tickets -> /var/lib/tarnwell/workstation/Tickets"
for f in setup newdb account lan-config; do has "./opt/tarnwell/scripts/$f"; done
for f in "$source"/database/*.sql; do has "./opt/tarnwell/database/$(basename "$f")"; done
for f in "$source"/database/upgrade/*.sql; do has "./opt/tarnwell/database/upgrade/$(basename "$f")"; done
has ./usr/share/applications/tarnwell-wrenfield.desktop
has ./usr/share/applications/tarnwell-haskett.desktop
has ./usr/share/icons/hicolor/scalable/apps/tarnwell-wrenfield.svg
has ./usr/share/icons/hicolor/scalable/apps/tarnwell-haskett.svg
has ./etc/xdg/autostart/Haskett.desktop
! grep -Eq '^\./(var/lib/tarnwell|etc/tarnwell)(/| |$)' "$work/contents" ||
  fail "the package ships files in the shop's data or settings folders, which removing it would take away"

dpkg-deb -e "$deb" "$work/control"
for s in postinst postrm; do check "$s is not executable" [ -x "$work/control/$s" ]; done
check "the autostart entry is no conffile" grep -qx /etc/xdg/autostart/Haskett.desktop "$work/control/conffiles"

# ---- Unpacked: the programs find their libraries -------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/opt/tarnwell/bin
for f in Wrenfield Haskett libMoravek.so libTesselon.so; do
  out=$(ldd "$bin/$f") || fail "ldd $f failed"
  ! grep -q 'not found' <<<"$out" || fail "$f misses libraries: $(grep 'not found' <<<"$out")"
done
for f in Wrenfield Haskett; do
  readelf -d "$bin/$f" | grep -Eq '(RUNPATH|RPATH).*\[\$ORIGIN\]' || fail "$f does not look beside itself for libMoravek/libTesselon"
done
# Whatever the desktop starts is in the package.
for e in "$root"/usr/share/applications/*.desktop "$root"/etc/xdg/autostart/*.desktop; do
  exe=$(sed -n 's/^Exec="\{0,1\}\([^" ]*\).*/\1/p' "$e")
  check "$(basename "$e") starts $exe, which the package lacks" [ -x "$root$exe" ]
  grep -q '^Name=.*[^ -~]' "$e" || fail "$(basename "$e") has no Chinese Name="
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$e" || fail "$(basename "$e") is not valid"; fi
done

# ---- The post-install against a folder of its own ------------------------------------------
etc=$work/etc/tarnwell
data=$work/var/lib/tarnwell
mkdir -p "$work/etc/tarnwell" "$work/etc/firebird"
install -m 0600 "$SYSDBA_FILE" "$etc/sysdba.password"
master_digest=$(sha256sum <"$SYSDBA_FILE")
postinst() {
  env TARNWELL_PREFIX="$root/opt/tarnwell" TARNWELL_ETC="$etc" TARNWELL_DATA="$data" \
    TARNWELL_SYSDBA_FILE="$etc/sysdba.password" TARNWELL_FIREBIRD_PASSWORD_FILE="$work/etc/firebird/SYSDBA.password" \
    TARNWELL_GROUP=users TARNWELL_KEEP_MASTER=1 "$@"
}
postinst "$work/control/postinst" configure >"$work/first.log" 2>&1 || { cat "$work/first.log" >&2; fail "the post-install failed"; }

srv=$etc/server.xml
ws=$data/workstation/configure.xml
text() { sed -n "s|.*<$2>\([^<]*\)</$2>.*|\1|p" "$1"; }
dbuser=$(text "$srv" dbuser)
dbpath=$(text "$srv" dbpath)
dbpassword=$(text "$srv" dbpassword)
[[ "$dbuser" =~ ^TW_[0-9A-F]{8}$ ]] || fail "the installation's user is '$dbuser', not TW_ and 8 hex digits"
check "server.xml names $dbpath" [ "$dbpath" = "$data/server/DATA/DATA.FDB" ]
check "no database password in server.xml" [ ${#dbpassword} -ge 8 ]
check "server.xml names another backup folder" [ "$(text "$srv" backupfolder)" = "$data/server/BACKUP" ]
check "configure.xml has another user" [ "$(text "$ws" dbuser)" = "$dbuser" ]
check "configure.xml has another password" [ "$(text "$ws" dbpassword)" = "$dbpassword" ]
check "the master password changed" [ "$(sha256sum <"$etc/sysdba.password")" = "$master_digest" ]
# Mode, owner and group as each must be: the server's data never open to other users.
while read -r path want; do
  got=$(stat -c '%a %U:%G' "$path") || fail "$path is missing"
  [ "$got" = "$want" ] || fail "$path is $got, not $want"
done <<EOT
$etc 700 root:root
$etc/sysdba.password 600 root:root
$srv 600 root:root
$data/server 750 root:firebird
$data/server/DATA 770 firebird:firebird
$data/server/BACKUP 750 firebird:firebird
$data/workstation 2770 root:users
$data/workstation/Tickets 2770 root:users
$ws 660 root:users
EOT

isql_as() {
  ISC_USER=$1 ISC_PASSWORD=$2 isql-fb -q -ch UTF8 "127.0.0.1:$dbpath" 2>&1
}
counts=$(printf 'SET HEADING OFF;\nSELECT (SELECT COUNT(*) FROM TB_EMPLOYEE), (SELECT COUNT(*) FROM TB_REPAIR), (SELECT COUNT(*) FROM TB_SALES), (SELECT COUNT(*) FROM TB_COMMODITY), (SELECT MAX(VERSION) FROM V_SCHEMA), (SELECT EMPLOYEE_NAME FROM TB_EMPLOYEE) FROM RDB$DATABASE;\n' |
  isql_as "$DBA_USER" "$DBA_PASSWORD" | xargs)
newest=$(find "$source/database/upgrade" -name '[0-9][0-9][0-9]_*.sql' -printf '%f\n' | sort | tail -n1 | cut -c1-3)
check "the new database is not empty with the administrator at version $((10#$newest)): $counts" \
  [ "$counts" = "1 0 0 0 $((10#$newest)) 管理员" ]
attached=$(printf 'SET HEADING OFF;\nSELECT 1 FROM RDB$DATABASE;\n' | isql_as "$dbuser" "$dbpassword")
grep -Eq '^ *1 *$' <<<"$attached" || fail "$dbuser cannot attach with the password in the settings: $attached"

# Again: what works stays (the settings word for word, the folders, the database, the password).
snapshot() {
  find "$work/etc" "$data" -printf '%p %m %u %g\n' | sort
  find "$work/etc" "$data" -type f ! -name '*.FDB' -exec sha256sum {} + | sort
  stat -c '%s %Y' "$dbpath"
}
snapshot >"$work/before"
postinst "$work/control/postinst" configure >"$work/second.log" 2>&1 || { cat "$work/second.log" >&2; fail "the post-install failed the second time"; }
snapshot >"$work/after"
diff -u "$work/before" "$work/after" >&2 || fail "the second post-install changed the above"
grep -q "stays as it is" "$work/second.log" || fail "the second post-install did not keep the database: $(cat "$work/second.log")"

# ---- dpkg itself, in a mount namespace of its own --------------------------------------------
# dpkg -i, -r, -P and -i again as a shop would, with the package's post-install run by dpkg.
# Inside the namespace dpkg's database, /opt, the desktop folders and /etc/tarnwell are private
# copies (the machine's own are never written); the data folder is one the database server,
# outside the namespace, can see, and the master password again only a copy that must not change.
ns=$work/ns
mkdir -p "$ns/dpkg"
cp -a /var/lib/dpkg/. "$ns/dpkg/"
if env DEB="$deb" NS="$ns" MASTER="$SYSDBA_FILE" unshare -m --propagation private bash -euo pipefail -s \
     >"$ns/log" 2>&1 <<'NAMESPACE'; then :; else cat "$ns/log" >&2; fail "dpkg in the namespace failed"; fi
master=$(cat "$MASTER")
private=(/opt /etc/tarnwell /etc/xdg/autostart /usr/share/applications /usr/share/icons/hicolor)
for d in "${private[@]}"; do mount -t tmpfs -o mode=0755 tarnwell-test "$d"; done
mount --bind "$NS/dpkg" /var/lib/dpkg
for d in "${private[@]}" /var/lib/dpkg; do mountpoint -q "$d" || { echo "$d is not private" >&2; exit 1; }; done
printf '%s\n' "$master" >/etc/tarnwell/sysdba.password
chmod 600 /etc/tarnwell/sysdba.password
export TARNWELL_DATA=$NS/data TARNWELL_FIREBIRD_PASSWORD_FILE=$NS/none TARNWELL_GROUP=users TARNWELL_KEEP_MASTER=1
unset TARNWELL_SYSDBA_FILE
user() { sed -n 's|.*<dbuser>\([^<]*\)</dbuser>.*|\1|p' /etc/tarnwell/server.xml; }
dpkg --log=/dev/null -i "$DEB"
dpkg-query -W -f='${Status}\n' wrenfield | grep -qx 'install ok installed'
[ -x /opt/tarnwell/bin/Wrenfield ] && [ -f "$NS/data/server/DATA/DATA.FDB" ]
first=$(user)
echo "$first" >"$NS/dbuser"
dpkg --log=/dev/null -r wrenfield
[ ! -e /opt/tarnwell/bin/Wrenfield ]
dpkg --log=/dev/null -P wrenfield
[ ! -e /etc/xdg/autostart/Haskett.desktop ]
# The shop's settings and data outlive the package, and a new installation finds them.
[ -f /etc/tarnwell/server.xml ] && [ -f "$NS/data/workstation/configure.xml" ] && [ -f "$NS/data/server/DATA/DATA.FDB" ]
[ "$(cat /etc/tarnwell/sysdba.password)" = "$master" ]
dpkg --log=/dev/null -i "$DEB" | tee "$NS/again"
grep -q "stays as it is" "$NS/again"
[ "$(user)" = "$first" ]
dpkg --log=/dev/null -P wrenfield
NAMESPACE
ns_user=$(cat "$ns/dbuser")
[ "$ns_user" != "$dbuser" ] || fail "the namespace's installation took the first one's user $dbuser"
svc action_delete_user sec_username "$ns_user" >/dev/null || fail "no user $ns_user to drop"
printf "CONNECT '127.0.0.1:%s' USER '%s' PASSWORD '%s';\nDROP DATABASE;\n" "$ns/data/server/DATA/DATA.FDB" "$DBA_USER" "$DBA_PASSWORD" |
  isql-fb -q >/dev/null || fail "could not drop the namespace's database"

# A password file the server does not take: refused with the remedy, nothing made or changed.
bad=$work/bad
mkdir -p "$bad/etc"
printf 'not-the-password\n' >"$bad/etc/sysdba.password"
chmod 600 "$bad/etc/sysdba.password"
if env TARNWELL_ETC="$bad/etc" TARNWELL_DATA="$bad/data" TARNWELL_SYSDBA_FILE="$bad/etc/sysdba.password" \
     TARNWELL_FIREBIRD_PASSWORD_FILE="$bad/none" TARNWELL_GROUP=users TARNWELL_KEEP_MASTER=1 \
     "$root/opt/tarnwell/scripts/setup" --shop >"$bad/log" 2>&1; then
  fail "setup --shop went on with a master password the server refuses"
fi
grep -q "password this machine does" "$bad/log" || fail "no remedy for a refused master password: $(cat "$bad/log")"
check "setup --shop made the data folder with a refused password" [ ! -e "$bad/data" ]
check "setup --shop wrote server.xml with a refused password" [ ! -e "$bad/etc/server.xml" ]
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1)) checked; post-install made $dbuser and $dbpath, and kept both the second time"
