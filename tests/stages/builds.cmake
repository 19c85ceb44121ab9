# The test command's build stages, for the project in `top`, each its workflow run with every test
# required, configured with warnings as errors: `default`, `asan` and `clang` for this machine, and
# `platform` for each platform of its table (platforms), as SCROLLER_PLATFORM=<platform> (each stage
# named for it); and windows-x86, where the table has it, built once more with the static checks,
# which see the Windows layer nowhere else. Each keeps all it says in `logs`/<stage>.log, and builds
# and tests with `jobs` jobs. The stages' names: build_stages.
include(${top}/cmake/platforms.cmake)
set(stage ${CMAKE_CURRENT_LIST_DIR}/../stage.sh)
set(build_stages "")
foreach(workflow IN ITEMS default asan clang)
    add_test(NAME ${workflow} COMMAND ${stage} ${logs}/${workflow}.log ${CMAKE_COMMAND} --workflow --preset ${workflow}
             WORKING_DIRECTORY ${top})
    list(APPEND build_stages ${workflow})
endforeach()
foreach(platform IN LISTS platforms)
    add_test(NAME ${platform} COMMAND ${stage} ${logs}/${platform}.log ${CMAKE_COMMAND} --workflow --preset platform
             WORKING_DIRECTORY ${top})
    set_tests_properties(${platform} PROPERTIES ENVIRONMENT SCROLLER_PLATFORM=${platform})
    list(APPEND build_stages ${platform})
endforeach()
if("windows-x86" IN_LIST platforms)
    add_test(NAME windows-x86-checked
             COMMAND ${stage} ${logs}/windows-x86-checked.log sh -c "cmake --preset platform -B build/windows-x86-checked \
-D SCROLLER_STATIC_CHECKS=ON && cmake --build build/windows-x86-checked && echo 'ok: clang-tidy and cppcheck found nothing'"
             WORKING_DIRECTORY ${top})
    set_tests_properties(windows-x86-checked PROPERTIES ENVIRONMENT SCROLLER_PLATFORM=windows-x86)
    list(APPEND build_stages windows-x86-checked)
endif()
set_property(TEST ${build_stages} APPEND PROPERTY ENVIRONMENT SCROLLER_REQUIRE_ALL_TESTS=ON
             CMAKE_BUILD_PARALLEL_LEVEL=${jobs} CTEST_PARALLEL_LEVEL=${jobs})
set_tests_properties(${build_stages} PROPERTIES TIMEOUT 3600)
