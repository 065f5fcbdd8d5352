get_property(modules GLOBAL PROPERTY vemo_modules)
set(system_libraries Threads::Threads m $<$<PLATFORM_ID:Android>:log>)

# The NDK has jni.h on its default path; elsewhere it comes from the JDK, whose header serves every processor.
if(NOT ANDROID)
  find_program(VEMO_JAVAC javac REQUIRED)
  file(REAL_PATH ${VEMO_JAVAC} javac)
  cmake_path(SET jdk_include NORMALIZE ${javac}/../../include)
  target_include_directories(vemo_engine SYSTEM PRIVATE ${jdk_include} ${jdk_include}/linux)
endif()

add_library(vemo SHARED)
add_library(vemo::vemo ALIAS vemo)
target_link_libraries(vemo PRIVATE "$<BUILD_INTERFACE:${modules}>" ${system_libraries})
target_include_directories(vemo PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_options(vemo PRIVATE LINKER:--as-needed LINKER:-Bsymbolic
                    LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map)
# The library needs a few kilobytes of the C++ runtime; loading all of it takes longer than opening a song.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VEMO_SANITIZERS)
  target_link_options(vemo PRIVATE -static-libstdc++ -static-libgcc LINKER:--exclude-libs,ALL)
endif()

# The same objects with their inner headers and hidden symbols within reach, for tests and fuzz targets.
add_library(vemo_internal STATIC EXCLUDE_FROM_ALL)
target_link_libraries(vemo_internal PUBLIC ${modules} ${system_libraries})

if(PROJECT_IS_TOP_LEVEL)
  include(CMakePackageConfigHelpers)
  set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/vemo)
  write_basic_package_version_file(vemo-config-version.cmake COMPATIBILITY SameMajorVersion)
  install(TARGETS vemo EXPORT vemo INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY include/vemo TYPE INCLUDE)
  install(EXPORT vemo NAMESPACE vemo:: FILE vemo-config.cmake DESTINATION ${package_folder})
  install(FILES ${PROJECT_BINARY_DIR}/vemo-config-version.cmake DESTINATION ${package_folder})
endif()
