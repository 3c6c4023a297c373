# The Debian package (./package.sh): the programs, the menu entry and its
# icon, AppStream metainfo, manual pages and the copyright file, packed by
# CPack with the dependencies dpkg-shlibdeps finds.
set(KELVO_MAINTAINER "Kelvo developers <developers@kelvo.org>")
set(KELVO_HOMEPAGE "https://kelvo.org/")
set(KELVO_APP_ID "org.kelvo.Kelvo")

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(pkg_src ${CMAKE_CURRENT_LIST_DIR})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(pkg_outputs)
# PNG icons in the hicolor sizes, drawn from the one SVG.
set(KELVO_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size IN LISTS KELVO_ICON_SIZES)
  set(png ${pkg_out}/icons/${size}/${KELVO_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${pkg_src}/kelvo.svg -o ${png}
    DEPENDS ${pkg_src}/kelvo.svg VERBATIM)
  list(APPEND pkg_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${pkg_src}/kelvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KELVO_APP_ID}.svg)

# Manual pages and the changelog, compressed the Debian way (no name, no time).
foreach(page kelvo kelvo-cli kelvo-invoice-exporter)
  configure_file(${pkg_src}/${page}.1.in ${pkg_out}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${pkg_out}/${page}.1.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${pkg_out}/${page}.1
    DEPENDS ${pkg_out}/${page}.1 VERBATIM)
  list(APPEND pkg_outputs ${pkg_out}/${page}.1.gz)
  install(FILES ${pkg_out}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
add_custom_command(OUTPUT ${pkg_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nf -k ${pkg_out}/changelog
  DEPENDS ${pkg_out}/changelog VERBATIM)
list(APPEND pkg_outputs ${pkg_out}/changelog.gz)
add_custom_target(kelvo_package_files ALL DEPENDS ${pkg_outputs})

configure_file(${pkg_src}/copyright.in ${pkg_out}/copyright @ONLY)
configure_file(${pkg_src}/${KELVO_APP_ID}.metainfo.xml.in ${pkg_out}/${KELVO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS kelvo kelvo-cli kelvo-invoice-exporter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg_src}/${KELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_out}/${KELVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_out}/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "The Kelvo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The data file's database driver is a plugin dpkg-shlibdeps cannot see; the
# server's driver is offered.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"stable management for racehorse training yards and stud farms
Kelvo keeps a yard's horses, owners and shares, and its debtors ledger:
charges split among a horse's owners by share, VAT, receipts, interest,
recurring charges, invoices and a month end with numbered invoices and
aged balances.

The yard lives in one data file on the office computer, or on a PostgreSQL
server when several computers share it. Every main job also runs from the
command line with kelvo-cli.")
include(CPack)
