# The test command's build stages, for the project in `top`, each its workflow run with every test
# required, configured with warnings as errors: `default`, `asan` and `clang` for this machine, and
# `platform` for each platform of its table (platforms), as SCROLLER_PLATFORM=<platform> (each stage
# named for it), windows-x86's with the static checks too. Each builds with `jobs` jobs.
# The stages' names: build_stages.
include(${top}/cmake/platforms.cmake)
set(build_stages "")
foreach(workflow IN ITEMS default asan clang)
    add_test(NAME ${workflow} COMMAND ${CMAKE_COMMAND} --workflow --preset ${workflow} WORKING_DIRECTORY ${top})
    list(APPEND build_stages ${workflow})
endforeach()
foreach(platform IN LISTS platforms)
    add_test(NAME ${platform} COMMAND ${CMAKE_COMMAND} --workflow --preset platform WORKING_DIRECTORY ${top})
    set_tests_properties(${platform} PROPERTIES ENVIRONMENT SCROLLER_PLATFORM=${platform})
    list(APPEND build_stages ${platform})
endforeach()
# The Windows layer, which only a Windows build compiles, is checked by clang-tidy and cppcheck in
# the home platform's stage.
set_property(TEST windows-x86 APPEND PROPERTY ENVIRONMENT SCROLLER_STATIC_CHECKS=ON)
# Each compiles through ccache, whose cache is the build root's user cache (the host's, beside the
# build root): a run from a fresh clone compiles only what changed since a run compiled it.
set_property(TEST ${build_stages} APPEND PROPERTY ENVIRONMENT SCROLLER_REQUIRE_ALL_TESTS=ON
             CMAKE_BUILD_PARALLEL_LEVEL=${jobs} CMAKE_C_COMPILER_LAUNCHER=ccache
             CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR=/var/cache/scroller/ccache)
