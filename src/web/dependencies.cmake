# The browser build's libraries. Emscripten brings its own C++ library, WebGL, OpenAL and fetch; the
# header-only libraries (glm, nlohmann-json, date, stb, tsl's robin-map) come from the Debian packages the desktop build
# uses. Only their folders are put on the include path, never /usr/include itself, whose C library
# headers are not Emscripten's.
set(SK_WEB_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${SK_WEB_HEADERS})
foreach(dir glm nlohmann date stb tsl)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run ./skerryrun setup")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${SK_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(sk_web_headers INTERFACE)
# compat/ fills in what this Emscripten's C++ library lacks of C++20; it comes first.
target_include_directories(sk_web_headers SYSTEM INTERFACE ${CMAKE_CURRENT_LIST_DIR}/compat ${SK_WEB_HEADERS})
add_library(glm::glm ALIAS sk_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS sk_web_headers)
add_library(tsl::robin_map ALIAS sk_web_headers)

# The coroutine types of compat/coroutine are the experimental ones, which this compiler accepts
# with a note that a later one will not; the next Emscripten brings <coroutine> itself.
add_compile_options(-Wno-deprecated-experimental-coroutine)
