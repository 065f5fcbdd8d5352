# vemo_module(NAME [USES MODULE...]) makes the target vemo_NAME from every source below src/NAME.
#
# A module includes its headers as "NAME/file.h". It is given no path to src/, only links to its own folder
# and to those of the modules it uses, so an include against the architecture does not compile.
function(vemo_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" USES)
  set(folder ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT VEMO_NEON)
    list(FILTER sources EXCLUDE REGEX "_neon\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()

  set(view ${PROJECT_BINARY_DIR}/modules/${name})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${folder} ${view}/${name} SYMBOLIC)

  add_library(vemo_${name} OBJECT ${sources})
  target_include_directories(vemo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${view})
  target_compile_options(vemo_${name} PRIVATE -fno-exceptions)
  list(TRANSFORM arg_USES PREPEND vemo_)
  target_link_libraries(vemo_${name} PUBLIC ${arg_USES})
  set_property(GLOBAL APPEND PROPERTY vemo_modules vemo_${name})
endfunction()
