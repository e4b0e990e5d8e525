# Where a sysop expects the programs, their manual pages and the example node; debian/ packages
# the same install (`make package`).
include(GNUInstallDirs)

# The programs a sysop runs, each under its installed name with man/NAME.1 beside it; the
# install tree and package tests read the list. The vek_programs target builds them alone, for
# a package built without its tests. Adding a program to the install and the package is one
# vek_install_program line and its manual page.
add_custom_target(vek_programs)
set(VEK_INSTALLED_PROGRAMS)
macro(vek_install_program target)
  if(${ARGC} GREATER 1)
    set(vek_installed_name ${ARGV1})
  else()
    set(vek_installed_name ${target})
  endif()
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME ${vek_installed_name})
  install(FILES man/${vek_installed_name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  add_dependencies(vek_programs ${target})
  list(APPEND VEK_INSTALLED_PROGRAMS ${vek_installed_name})
endmacro()

vek_install_program(vekbbs)
vek_install_program(vekinst)
# The sysop's tool for the stored advertisements.
vek_install_program(vekads)
# The stand-in BBS, for a door-only board (debian/vekbbs.service runs it); Debian's names have
# no underscore.
vek_install_program(vek_launcher vek-launcher)

install(FILES README.md docs/sysop-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/node DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
