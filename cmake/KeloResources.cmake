# Resources: one .rc file per module is the single truth.
#   kelo_add_resources(TARGET file.rc [DEPENDS files...])
#     compiles file.rc into TARGET: on Windows as any resource script, elsewhere into a .res
#     file (the cross windres) kept whole in the module's ".kelo_resources" section, where the
#     platform stand-in reads it. DEPENDS lists the files the script names (bitmaps, icons).
#   kelo_add_resource_module(NAME file.rc [OUTPUT_DIRECTORY dir] [DEPENDS files...])
#     a module of resources only (NAME.dll / NAME.so), loaded as a data file.
#   kelo_check_same_resources(NAME file.rc [NO_DIALOGS] [DEPENDS files...])   (Windows build only)
#     after NAME is linked, checks that the resources read back out of NAME.dll are those the
#     Linux build compiles file.rc into (cmake/KeloSameResources.cmake); the script must hold a
#     dialog unless NO_DIALOGS says it has none.
# Scripts include "win32/resource_ids.h" for the numbers they use.
if(WIN32)
  enable_language(RC)
  set(KELO_WINDRES ${CMAKE_RC_COMPILER})
else()
  find_program(KELO_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
endif()

set(KELO_RESOURCE_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../platform/include)
set(KELO_SAME_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KeloSameResources.cmake)

# The command that compiles rc_path into the .res file `res`, as the Linux build embeds it.
function(kelo_compile_res res rc_path)
  get_filename_component(rc_dir ${rc_path} DIRECTORY)
  get_filename_component(rc_name ${rc_path} NAME_WE)
  add_custom_command(OUTPUT ${res}
    COMMAND ${KELO_WINDRES} --input-format=rc --output-format=res -I ${rc_dir} -I ${KELO_RESOURCE_INCLUDE} -i ${rc_path} -o ${res}
    DEPENDS ${rc_path} ${ARGN} ${KELO_RESOURCE_INCLUDE}/win32/resource_ids.h
    WORKING_DIRECTORY ${rc_dir}
    COMMENT "Compiling resources ${rc_name}.rc into ${res}"
    VERBATIM)
endfunction()

function(kelo_add_resources target rc)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_filename_component(rc_path ${rc} ABSOLUTE)
  get_filename_component(rc_dir ${rc_path} DIRECTORY)
  get_filename_component(rc_name ${rc_path} NAME_WE)
  set(inputs "")
  foreach(input IN LISTS ARG_DEPENDS)
    get_filename_component(input ${input} ABSOLUTE)
    list(APPEND inputs ${input})
  endforeach()
  if(WIN32)
    target_sources(${target} PRIVATE ${rc_path})
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${rc_dir}> $<$<COMPILE_LANGUAGE:RC>:${KELO_RESOURCE_INCLUDE}>)
    set_property(SOURCE ${rc_path} APPEND PROPERTY OBJECT_DEPENDS "${inputs}")
    return()
  endif()
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}.res)
  kelo_compile_res(${res} ${rc_path} ${inputs})
  # The section is not loaded into memory: the stand-in reads it from the module's file.
  set(embed ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_res.cpp)
  file(WRITE ${embed}.in
    "// Generated: the compiled resources of ${rc_name}.rc.\n"
    "__asm__(\".pushsection .kelo_resources,\\\"\\\",@progbits\\n.incbin \\\"${res}\\\"\\n.popsection\\n\");\n")
  configure_file(${embed}.in ${embed} COPYONLY)
  set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${res})
  target_sources(${target} PRIVATE ${embed})
endfunction()

function(kelo_add_resource_module name rc)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "DEPENDS" ${ARGN})
  add_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES PREFIX "" LINKER_LANGUAGE CXX)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY} RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  if(WIN32)
    # Nothing but resources: no entry point and no runtime.
    target_link_options(${name} PRIVATE -nostdlib -Wl,--entry=0)
  endif()
  kelo_add_resources(${name} ${rc} DEPENDS ${ARG_DEPENDS})
endfunction()

function(kelo_check_same_resources name rc)
  cmake_parse_arguments(ARG "NO_DIALOGS" "" "DEPENDS" ${ARGN})
  get_filename_component(rc_path ${rc} ABSOLUTE)
  get_filename_component(rc_name ${rc_path} NAME_WE)
  set(inputs "")
  foreach(input IN LISTS ARG_DEPENDS)
    get_filename_component(input ${input} ABSOLUTE)
    list(APPEND inputs ${input})
  endforeach()
  set(script_res ${CMAKE_CURRENT_BINARY_DIR}/${name}_${rc_name}_linux.res)
  set(module_res ${CMAKE_CURRENT_BINARY_DIR}/${name}_${rc_name}_module.res)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_same_resources.stamp)
  kelo_compile_res(${script_res} ${rc_path} ${inputs})
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${KELO_WINDRES} --input-format=coff --output-format=res -i $<TARGET_FILE:${name}> -o ${module_res}
    COMMAND ${CMAKE_COMMAND} -D MODULE_RES=${module_res} -D SCRIPT_RES=${script_res} -D NO_DIALOGS=${ARG_NO_DIALOGS}
            -P ${KELO_SAME_RESOURCES_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${name} ${script_res} ${KELO_SAME_RESOURCES_SCRIPT}
    COMMENT "Checking that ${name} holds the resources the Linux build compiles ${rc_name}.rc into"
    VERBATIM)
  add_custom_target(${name}_same_resources ALL DEPENDS ${stamp})
endfunction()
