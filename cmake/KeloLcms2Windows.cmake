# Little CMS 2 for the cross-build: Debian's own source package of lcms2, fetched and checked
# once into build/lcms2-source by scripts/fetch-lcms2-source.sh, compiled here into a static
# library (kelo_lcms2_static) so that the render driver imports no colour-engine DLL.
set(KELO_LCMS2_SOURCE ${PROJECT_SOURCE_DIR}/build/lcms2-source)
if(NOT EXISTS ${KELO_LCMS2_SOURCE}/.kelo-unpacked)
  message(STATUS "Fetching Debian's source package of lcms2 into ${KELO_LCMS2_SOURCE}")
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-lcms2-source.sh ${KELO_LCMS2_SOURCE}
    RESULT_VARIABLE fetchResult)
  if(NOT fetchResult EQUAL 0)
    message(FATAL_ERROR "The source package of lcms2 could not be fetched (scripts/fetch-lcms2-source.sh)")
  endif()
endif()

file(GLOB lcms2Sources ${KELO_LCMS2_SOURCE}/src/*.c)
add_library(kelo_lcms2_static STATIC ${lcms2Sources})
target_include_directories(kelo_lcms2_static SYSTEM PUBLIC ${KELO_LCMS2_SOURCE}/include)
target_include_directories(kelo_lcms2_static PRIVATE ${KELO_LCMS2_SOURCE}/src)
# Debian's own build flags for the package: its optimisation level, so that both builds round
# alike, and the pointer alignment its rules add.
target_compile_options(kelo_lcms2_static PRIVATE -O2)
target_compile_definitions(kelo_lcms2_static PRIVATE "CMS_PTR_ALIGNMENT=_Alignof(double)")
