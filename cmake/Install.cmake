# What an installation holds, in the layout of a Debian desktop application:
#   bin/                          Temvora, Setvane, temvora-dbtool, temvora-terminal-sim
#   lib/<multiarch>/temvora/      the deliverable libraries, found through $ORIGIN
#   share/temvora/                the read-only data a user's home is made from
#   share/applications, icons/hicolor, metainfo, man/man1, doc/temvora
# and the Debian package made from it (scripts/package.sh runs CPack's DEB
# generator on this tree).

set(TEMVORA_PACKAGE_ID example.ardentis)
# The libraries are the package's own, in its private folder of the multiarch
# library folder (what the loader's cache holds needs no ldconfig for them).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TEMVORA_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/temvora)
else()
  set(TEMVORA_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/temvora)
endif()
set(TEMVORA_DATADIR ${CMAKE_INSTALL_DATADIR}/temvora)

# The programs find the libraries beside them in any prefix, the build tree's
# included, so a copied installation runs where it is put.
file(RELATIVE_PATH _bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TEMVORA_PRIVATE_LIBDIR})
set(_program_rpath "$ORIGIN/${_bin_to_lib}")
set(_programs Temvora Setvane temvora-dbtool temvora-terminal-sim)
set(_libraries Pravlink Quindle Kestrup Vandrop TerminalPipe Dotwren Tiddex)
foreach(program IN LISTS _programs)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "${_program_rpath}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(library IN LISTS _libraries)
  if(TARGET ${library})
    set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                          INSTALL_RPATH "$ORIGIN")
    # No link name: nothing outside the package links against them.
    install(TARGETS ${library} LIBRARY DESTINATION ${TEMVORA_PRIVATE_LIBDIR} NAMELINK_SKIP)
  endif()
endforeach()

# The read-only data: the home's shipped files (settings, artwork, help guide,
# import templates and samples) and the national-standard load scripts, written
# by the database tool from the scripts compiled into it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/home/ DESTINATION ${TEMVORA_DATADIR}
        PATTERN ".*" EXCLUDE)
set(_national_sql ${CMAKE_BINARY_DIR}/share/sql)
add_custom_command(
  OUTPUT ${_national_sql}/insert_TStyle_Standard.sql ${_national_sql}/insert_TStyleExtendDscp_Standard.sql
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:temvora-dbtool> national-sql ${_national_sql}
  DEPENDS temvora-dbtool
  COMMENT "Writing the national-standard load scripts")

# Man pages, the changelog: compressed as Debian keeps them (no time stamp).
set(_man_pages "")
foreach(program IN LISTS _programs)
  set(_gz ${CMAKE_BINARY_DIR}/share/man/${program}.1.gz)
  add_custom_command(OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/dist/linux/man/${program}.1 > ${_gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/linux/man/${program}.1)
  list(APPEND _man_pages ${_gz})
endforeach()
set(_changelog ${CMAKE_BINARY_DIR}/share/changelog.gz)
add_custom_command(OUTPUT ${_changelog}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/dist/linux/changelog > ${_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/linux/changelog)
add_custom_target(temvora-install-files ALL
  DEPENDS ${_man_pages} ${_changelog} ${_national_sql}/insert_TStyle_Standard.sql)
install(DIRECTORY ${_national_sql} DESTINATION ${TEMVORA_DATADIR})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_changelog} ${CMAKE_SOURCE_DIR}/dist/linux/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/temvora)

# The desktop: menu entries, icons of the hicolor theme, the AppStream record.
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${TEMVORA_PACKAGE_ID}.Temvora.desktop
              ${CMAKE_SOURCE_DIR}/dist/linux/${TEMVORA_PACKAGE_ID}.Setvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/linux/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${TEMVORA_PACKAGE_ID}.Temvora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# --- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME temvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Ardentis packaging <packaging@ardentis.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fixed-asset management with labels, stock checks and depreciation")
# Paragraphs of plain lines: CPack indents them and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
An organisation keeps its register of fixed assets in Ardentis: categories,
departments, sites, keepers, values, pictures and barcodes. It prints barcode
and QR labels on thermal label printers, prints bills, cards and reports,
records each asset's life (transfer, lending, repair, scrapping, split and
merge, audited applications), depreciates monthly, counts assets with a
handheld terminal, manages consumables and imports and exports spreadsheets.

The interface is Chinese with a complete English counterpart. The data lives
in an SQLite file of each user or in a PostgreSQL database shared by the
workstations; Setvane sets the server connection up.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.ardentis.example/")
# The shared libraries the programs link are found by dpkg-shlibdeps; what Qt
# loads at run time is named here: the two database drivers, its translations
# and the font whose Latin half is exactly half a Chinese character wide, in which
# the bills laid out by GBK bytes line up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/temvora-${PROJECT_VERSION}-Linux/usr/${TEMVORA_PRIVATE_LIBDIR})
# libpq and the CUPS client are opened by name when first needed, so the
# package names them itself (dpkg-shlibdeps sees only what is linked).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libpq5, libcups2, qt6-translations-l10n, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Folders and files as Debian keeps them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
