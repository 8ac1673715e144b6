# The browser build (the web preset, emscripten): the libraries come from the prefix
# scripts/web-deps fills, the generated content from a native build's tools (the tools
# themselves are not built for wasm), and the game reads its content from the virtual file
# system the page preloads, at /content and /generated-content.
set(STUNTLINE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Libraries built for wasm by scripts/web-deps")
set(STUNTLINE_WEB_GENERATED "${CMAKE_SOURCE_DIR}/build/release/generated-content" CACHE PATH
    "Generated content (level scenes, sounds) made by a native build, preloaded into the page")
if(NOT EXISTS "${STUNTLINE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no wasm libraries in ${STUNTLINE_WEB_DEPS}: run scripts/web-deps first")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${STUNTLINE_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${STUNTLINE_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${STUNTLINE_WEB_DEPS}/lib/pkgconfig:${STUNTLINE_WEB_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Exceptions are thrown and caught across the game (bad files, bad input): without this a
# throw aborts the page. The compat folder gives libc++ 13 what it lacks of C++20.
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/compat/LibcxxGaps.hpp")
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/web/compat" "${STUNTLINE_WEB_DEPS}/include")
add_link_options(-fexceptions)

# emscripten's own find modules set variables but make no imported targets.
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_libraries(OpenAL::OpenAL INTERFACE openal)
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
# Header-only libraries, linked into the prefix by scripts/web-deps.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
add_compile_options(-Wno-deprecated-experimental-coroutine)  # the compat <coroutine> header maps onto these
