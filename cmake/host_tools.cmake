# The build machine's programs a cross build needs: the assets' draw_assets (the face picture
# and the icon are drawn at build time, by a program of the build machine) and the build
# machine's mirukaru-probe (the Windows probe is compared with it). Included by the root
# CMakeLists.txt when cross compiling. Gives
#   MIRUKARU_HOST_DRAW_ASSETS   the host's draw_assets
#   MIRUKARU_HOST_PROBE         the host's mirukaru-probe
#   mirukaru_host               a target that the steps using them depend on
#
# MIRUKARU_HOST_BUILD names a build folder of this project for the build machine (the test
# script passes build/, which it has built already). Without it the two programs are built
# here, in host/ of this build folder, with the build machine's compiler.

set(MIRUKARU_HOST_BUILD "" CACHE PATH "A build folder of this project for the build machine")

if(MIRUKARU_HOST_BUILD)
  set(MIRUKARU_HOST_DRAW_ASSETS ${MIRUKARU_HOST_BUILD}/assets/draw_assets)
  set(MIRUKARU_HOST_PROBE ${MIRUKARU_HOST_BUILD}/tools/mirukaru-probe)
  foreach(program IN ITEMS ${MIRUKARU_HOST_DRAW_ASSETS} ${MIRUKARU_HOST_PROBE})
    if(NOT EXISTS ${program})
      message(FATAL_ERROR "MIRUKARU_HOST_BUILD: no ${program} (build that folder first)")
    endif()
  endforeach()
  add_custom_target(mirukaru_host)
else()
  include(ExternalProject)
  set(host_dir ${CMAKE_BINARY_DIR}/host)
  set(MIRUKARU_HOST_DRAW_ASSETS ${host_dir}/assets/draw_assets)
  set(MIRUKARU_HOST_PROBE ${host_dir}/tools/mirukaru-probe)
  ExternalProject_Add(mirukaru_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRUKARU_TESTS=OFF -DMIRUKARU_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target draw_assets mirukaru-probe
    BUILD_BYPRODUCTS ${MIRUKARU_HOST_DRAW_ASSETS} ${MIRUKARU_HOST_PROBE}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON)
endif()
