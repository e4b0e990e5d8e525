# Where a sysop expects the programs, their manual pages and the example node; `make package`
# turns the same into a Debian package.
include(GNUInstallDirs)

install(TARGETS vekbbs vekinst vekads RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/vekbbs.1 man/vekinst.1 man/vekads.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/sysop-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/node DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vekbbs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vek-BBS sysops <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door where callers advertise bulletin boards")
set(CPACK_PACKAGE_DESCRIPTION
    "vekbbs is a BBS door run by a bulletin-board system for each caller: the caller
enters an advertisement, reads all advertisements or the last one. vekinst sets up
a node. An example node is in /usr/share/doc/vekbbs/examples/node.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (ncursesw, tinfo, libtelnet, libstdc++) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
