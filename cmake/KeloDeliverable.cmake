# Windows programs and DLLs of the project link every runtime that has a static form statically
# (libgcc, the C++ runtime, the threading runtime of the posix-threads toolchain): the system's
# own DLLs have import libraries only, so they are all a deliverable imports.
set(KELO_WINDOWS_STATIC_RUNTIME -static)

# Every deliverable's imports are printed and held to the Windows system DLLs once all of them
# are built (cmake/check_imports.cmake); the check runs at every build of the mingw preset.
function(kelo_import_check)
  get_property(deliverables GLOBAL PROPERTY KELO_DELIVERABLES)
  if(NOT deliverables)
    return()
  endif()
  set(files "")
  foreach(deliverable IN LISTS deliverables)
    list(APPEND files "$<TARGET_FILE:${deliverable}>")
  endforeach()
  list(JOIN files "|" filesArgument)
  add_custom_target(kelo_import_check ALL
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DALLOW_LIST=${PROJECT_SOURCE_DIR}/cmake/windows_system_dlls.txt
            "-DFILES=${filesArgument}" -P ${PROJECT_SOURCE_DIR}/cmake/check_imports.cmake
    COMMENT "Checking the deliverables' imports"
    VERBATIM)
  add_dependencies(kelo_import_check ${deliverables})
endfunction()
if(WIN32)
  cmake_language(DEFER CALL kelo_import_check)
endif()

# kelo_add_deliverable(NAME DEF file.def SOURCES ...)
# A shared library of the system with its exact export list: the .def file on Windows,
# a version script made from the same .def file elsewhere. Built as NAME.so / NAME.dll.
function(kelo_add_deliverable name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE kelo_warnings)
  set_property(GLOBAL APPEND PROPERTY KELO_DELIVERABLES ${name})
  set(def ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DEF})
  if(WIN32)
    target_sources(${name} PRIVATE ${def})
    target_link_options(${name} PRIVATE ${KELO_WINDOWS_STATIC_RUNTIME})
    # The DLL's export table is held to the .def file at every link (cmake/check_exports.cmake).
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:${name}> -DDEF=${def}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake
      VERBATIM)
  else()
    file(STRINGS ${def} lines)
    set(exports "")
    set(in_exports FALSE)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line MATCHES "^EXPORTS")
        set(in_exports TRUE)
      elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
        string(APPEND exports "    ${CMAKE_MATCH_1};\n")
      endif()
    endforeach()
    # DllMain is the loader's entry, never listed in a .def file, but the stand-in's loader
    # finds it by name. Symbols stay visible; the script alone decides what leaves the library.
    string(APPEND exports "    DllMain;\n")
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(WRITE ${script} "{\n  global:\n${exports}  local: *;\n};\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${script} ${KELO_LINK_NO_UNDEFINED})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endfunction()

# kelo_add_program(NAME [WINDOWED] SOURCES ...)
# A program of the system. WINDOWED builds it for the Windows subsystem, so that starting it
# opens no console window; it still enters through main(). Its imports are checked with the
# libraries'.
function(kelo_add_program name)
  cmake_parse_arguments(ARG "WINDOWED" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kelo_win32 kelo_warnings)
  set_property(GLOBAL APPEND PROPERTY KELO_DELIVERABLES ${name})
  if(WIN32)
    target_link_options(${name} PRIVATE ${KELO_WINDOWS_STATIC_RUNTIME})
    if(ARG_WINDOWED)
      target_link_options(${name} PRIVATE -mwindows)
    endif()
  endif()
endfunction()

# kelo_add_test(NAME SOURCES ... LIBS ...): one GoogleTest program, its cases discovered by ctest.
# RESOURCE_LOCK names something the test programs share and must not use at once, such as the
# loopback ports of the monitor's status server ("status_ports").
function(kelo_add_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelo_test_support GTest::gtest GTest::gtest_main kelo_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_RESOURCE_LOCK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()
