# Installs the reader library for other projects to build against: the
# library, its headers, a CMake package (find_package(D88Reader), target
# D88Reader::reader) and a pkg-config file (d88reader.pc).
#
# The headers go into a folder of their own, include/d88reader/, as they lie
# in the source tree; the CMake target and the .pc file put include/ on the
# include path: consumers write #include <d88reader/d88_reader.h>.
#
# Components, for the packages: `dev` holds what a build needs, `runtime`
# the shared library a program needs to run.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(D88READER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/D88Reader)
install(TARGETS d88reader EXPORT D88ReaderTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT dev)
install(EXPORT D88ReaderTargets NAMESPACE D88Reader::
  DESTINATION ${D88READER_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/D88ReaderConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/D88ReaderConfig.cmake
  INSTALL_DESTINATION ${D88READER_CMAKE_DIR})
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/D88ReaderConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/D88ReaderConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/D88ReaderConfigVersion.cmake
  DESTINATION ${D88READER_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix from where it lies, so that an install that
# is moved, or unpacked somewhere else, still points at its own files.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(D88READER_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/root/${pc_dir}" "/root")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(D88READER_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(D88READER_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(D88READER_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(D88READER_PC_CFLAGS "")
if(NOT BUILD_SHARED_LIBS)
  set(D88READER_PC_CFLAGS " -DD88READER_STATIC_DEFINE")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/d88reader.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/d88reader.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/d88reader.pc
  DESTINATION ${pc_dir} COMPONENT dev)
