# Warnings every target of the project is built with; the presets that test make them errors.
add_library(scroller_warnings INTERFACE)
target_compile_options(scroller_warnings INTERFACE
    $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wformat=2>
    $<$<COMPILE_LANG_AND_ID:CXX,MSVC>:/W4>)
