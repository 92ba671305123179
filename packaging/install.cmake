# What `make install` puts where (PREFIX, default /usr/local; DESTDIR honoured), and the
# Debian package `make package` builds from the same rules.
install(TARGETS korv RUNTIME DESTINATION bin)
foreach(tool_source ${KORV_TOOL_SOURCES})
  get_filename_component(tool_name ${tool_source} NAME_WE)
  install(TARGETS ${tool_name} RUNTIME DESTINATION bin)
endforeach()
# The engine looks for its own plug-ins in ../lib/korv/plugins beside the program.
install(TARGETS oggdec ${KORV_PLUGINS} LIBRARY DESTINATION lib/korv/plugins)
# What plug-in authors build against: the header and its pkg-config file (relocatable).
install(FILES include/korv_plugin.h DESTINATION include)
configure_file(packaging/korv-plugin.pc.in ${CMAKE_BINARY_DIR}/korv-plugin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/korv-plugin.pc DESTINATION share/pkgconfig)
install(FILES packaging/korv.desktop DESTINATION share/applications)
install(FILES packaging/korv-mime.xml DESTINATION share/mime/packages RENAME korv.xml)
install(FILES packaging/korv.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES packaging/man/korv.1 packaging/man/korv-archive.1 packaging/man/korvscramble.1
              packaging/man/korv-save.1
        DESTINATION share/man/man1)
# A direct install registers the ".korv" launcher files; a package's triggers do that instead.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(KORV_UPDATE_MIME update-mime-database)
    if(KORV_UPDATE_MIME)
      execute_process(COMMAND ${KORV_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "korv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visual novel engine: plays games written in its script language")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The shared libraries are found by dpkg-shlibdeps; the CJK font and the MIDI sound font are
# read at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, timgm6mb-soundfont")
include(CPack)
