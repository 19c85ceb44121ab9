# Warnings every target of the project is built with; the presets make them errors.
add_library(scroller_warnings INTERFACE)
target_compile_options(scroller_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wformat=2>
    $<$<CXX_COMPILER_ID:MSVC>:/W4>)
