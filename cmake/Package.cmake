# The workshop's Debian package (cpack -G DEB, or scripts/package): wrenfield_<version>_amd64.deb.
#
# The programs treat their own folder as their home, as on Windows: settings, DATA, logs,
# tickets and help are found beside the executable (applicationDirPath, which resolves links).
# So they are installed together in one self-contained folder, /opt/tarnwell/bin, and what
# changes at run time is linked from there into /etc/tarnwell and /var/lib/tarnwell, which
# the post-install (scripts/setup --shop) fills and which no removal touches.
#
#   /opt/tarnwell/bin          Wrenfield, Haskett, libMoravek.so, libTesselon.so, help/
#     server.xml    -> /etc/tarnwell/server.xml                    (root only: the dbpassword)
#     configure.xml -> /var/lib/tarnwell/workstation/configure.xml (group tarnwell)
#     DATA          -> /var/lib/tarnwell/server/DATA               (the database, firebird's)
#     Haskett.log   -> /var/lib/tarnwell/server/Haskett.log
#     Wrenfield.log -> /var/lib/tarnwell/workstation/Wrenfield.log
#     Tickets       -> /var/lib/tarnwell/workstation/Tickets
#   /opt/tarnwell/scripts      setup, newdb, account, lan-config (the post-install's tools)
#   /opt/tarnwell/database     the schema and upgrade/ (newdb finds them beside scripts/)
#   /opt/tarnwell/server, /opt/tarnwell/workstation   the settings files setup starts from

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/tarnwell CACHE PATH "Where the programs are installed" FORCE)
endif()
set(TARNWELL_ETC /etc/tarnwell)
set(TARNWELL_VAR /var/lib/tarnwell)

install(TARGETS Wrenfield Haskett RUNTIME DESTINATION bin)
install(TARGETS Moravek Tesselon LIBRARY DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION bin/help)

foreach(link
    "server.xml=${TARNWELL_ETC}/server.xml"
    "configure.xml=${TARNWELL_VAR}/workstation/configure.xml"
    "DATA=${TARNWELL_VAR}/server/DATA"
    "Haskett.log=${TARNWELL_VAR}/server/Haskett.log"
    "Wrenfield.log=${TARNWELL_VAR}/workstation/Wrenfield.log"
    "Tickets=${TARNWELL_VAR}/workstation/Tickets")
  string(REPLACE "=" ";" pair "${link}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${name}\")
    message(STATUS \"Installing link: \${link} -> ${target}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${target}\" \"\${link}\" SYMBOLIC)")
endforeach()

install(PROGRAMS
    ${CMAKE_SOURCE_DIR}/scripts/setup ${CMAKE_SOURCE_DIR}/scripts/newdb
    ${CMAKE_SOURCE_DIR}/scripts/lan-config
  DESTINATION scripts)
install(FILES ${CMAKE_SOURCE_DIR}/scripts/account DESTINATION scripts)
file(GLOB TARNWELL_SCHEMA_FILES ${CMAKE_SOURCE_DIR}/database/*.sql)
file(GLOB TARNWELL_UPGRADE_FILES ${CMAKE_SOURCE_DIR}/database/upgrade/*.sql)
install(FILES ${TARNWELL_SCHEMA_FILES} DESTINATION database)
install(FILES ${TARNWELL_UPGRADE_FILES} DESTINATION database/upgrade)
install(FILES ${CMAKE_SOURCE_DIR}/server/server.xml.in DESTINATION server)
install(FILES ${CMAKE_SOURCE_DIR}/workstation/configure.xml DESTINATION workstation)

# What the desktop shows: menu entries, icons, and Haskett started with every session.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarnwell-wrenfield.desktop
              ${CMAKE_SOURCE_DIR}/packaging/tarnwell-haskett.desktop
        DESTINATION /usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tarnwell-wrenfield.svg
              ${CMAKE_SOURCE_DIR}/packaging/icons/tarnwell-haskett.svg
        DESTINATION /usr/share/icons/hicolor/scalable/apps)
# Named as Haskett's 开机自启动 box writes and removes it (server/AutoRun.cpp).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/Haskett.desktop DESTINATION /etc/xdg/autostart)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrenfield)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarnwell)
set(CPACK_PACKAGE_CONTACT "Tarnwell <support@tarnwell.com.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarnwell 汽修管理系统: workstation Wrenfield and server Haskett")
set(CPACK_PACKAGE_DESCRIPTION "The daily business of a small car repair workshop on a Firebird 3.0 database.
The post-install sets up the shop: the database server's master password, the installation's
database user, the data folders under /var/lib/tarnwell and an empty database.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The /etc and /usr/share files have absolute destinations: staged under DESTDIR too.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.tarnwell.com.cn/")
# The libraries the programs link, as dpkg-shlibdeps finds them with their versions (Qt 6,
# libfbclient2, libc ...), and by hand what they use without linking it: the database server
# and its tools (the post-install and Haskett's backups), Qt's platform plugin and Chinese
# translation, the fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server, firebird3.0-utils, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei, fonts-arphic-uming, adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/postinst
  ${CMAKE_SOURCE_DIR}/packaging/postrm
  ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
