# find_package(sfx): the targets sfx::sfx (shared) and sfx::sfx_static.
include(${CMAKE_CURRENT_LIST_DIR}/sfxTargets.cmake)
